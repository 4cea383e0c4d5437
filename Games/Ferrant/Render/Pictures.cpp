// Pictures: Art/<name>.png decoded on demand or ahead of time by one loader thread, uploaded on
// the main thread within a time and byte budget, and the sorted list of names under Art.
#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <unordered_set>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/ImageLimits.h"
#include "Games/Ferrant/Render/Renderer.h"

namespace Ferrant {

namespace {

// Turns picture files into textures by two routes that share one decoder. LoadPicture does the
// whole job at once on the calling thread, while QueuePictures hands names to LoaderMain, whose
// results wait in decoded until UploadReadyPictures or LoadPicture makes textures of them. The
// queue, decoded and loading are shared between the threads under loaderMutex; pictures and
// missing are left to the main thread. Decoding and GL calls happen outside the lock, so neither
// thread holds up the other for long.
double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A frame never uploads more pixel bytes than this.
constexpr size_t kUploadByteCap = 4194303;

// Decodes with whatever flip this thread has: the loader turns it off for itself once.
Renderer::DecodedPicture DecodeFile(const std::filesystem::path& path);

}  // namespace

// The flag switched here is the process-wide one. The loader has a setting of its own and calls
// DecodeFile directly, so the two do not disturb each other. The flip ends up on, whatever it was
// before.
Renderer::DecodedPicture Renderer::DecodePicture(const std::filesystem::path& path) {
    // Pictures keep their first row on top; the engine's textures want the flip, so it goes
    // back on afterwards.
    stbi_set_flip_vertically_on_load(0);
    DecodedPicture out = DecodeFile(path);
    stbi_set_flip_vertically_on_load(1);
    return out;
}

// HasPicture, LoadPicture and QueuePictures check a name with IsAssetName before it gets here, so
// it holds no dot or slash that could lead out of Art.
std::filesystem::path Renderer::PicturePath(const std::string& name) const {
    return Vorn::Package::AssetPath(root / "Art" / (name + ".png"));
}

namespace {

Renderer::DecodedPicture DecodeFile(const std::filesystem::path& path) {
    Renderer::DecodedPicture out;
    std::string bytes;
    if (!Vorn::Package::ReadFile(path, bytes)) {
        out.error = "cannot read the file";
        return out;
    }
    // stb_image takes the length as an int, so the cast below needs this limit.
    if (bytes.size() > size_t(INT32_MAX)) {
        out.error = "file too large";
        return out;
    }
    // Judges the size the file declares before stb_image allocates and decodes, since a small file
    // can inflate to a huge picture.
    if (std::string refused = Vorn::Textures::DeclaredSizeRefusal(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                                  bytes.size());
        !refused.empty()) {
        out.error = refused;
        return out;
    }
    int w = 0, h = 0, comp = 0;
    // Four channels forced; stbi_load_from_memory gives 8 bits a channel for 16-bit files too.
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h,
                                          &comp, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        out.error = reason ? reason : "unknown image format";
        return out;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    // The box starts inside out, so the first pixel with any alpha sets all four edges. x1 and y1
    // lie one past the last such pixel: a lone pixel at (3, 5) gives 3, 5, 4, 6.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = out.pixels.data() + size_t(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + 3] == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    // A counted pixel makes x1 at least 1, so 0 means there was none.
    if (x1 == 0) {  // nothing drawn: the whole picture
        x0 = y0 = 0;
        x1 = w;
        y1 = h;
    }
    out.x0 = x0;
    out.y0 = y0;
    out.x1 = x1;
    out.y1 = y1;
    return out;
}

}  // namespace

// Needs a current GL context and empties the source's pixels. The texture passes to the caller;
// once it is in pictures, the destructor deletes it.
Renderer::Picture Renderer::UploadPicture(DecodedPicture& source) {
    Picture p;
    glGenTextures(1, &p.texture);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, source.width, source.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 source.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Just one mip level is supplied, and GL's default minifying filter expects a full chain,
    // without which the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Swapping with an empty vector gives the memory back at once, which clear() need not do.
    std::vector<uint8_t>().swap(source.pixels);
    p.width = source.width;
    p.height = source.height;
    p.x0 = source.x0;
    p.y0 = source.y0;
    p.x1 = source.x1;
    p.y1 = source.y1;
    return p;
}

// Goes from the cheap checks to the disk. A name not found is remembered, so asking each frame
// costs no file access, but a file added later stays unseen until missing is emptied.
bool Renderer::HasPicture(const std::string& name) {
    if (pictures.count(name)) return true;
    if (!IsAssetName(name) || missing.count(name)) return false;
    {
        std::lock_guard<std::mutex> lock(loaderMutex);
        if (decoded.count(name)) return true;
    }
    if (Vorn::Package::Exists(PicturePath(name))) return true;
    // Keeps the set bounded. Forgotten names are simply looked up on disk again.
    if (missing.size() >= kMaxMissing) missing.clear();
    missing.insert(name);
    return false;
}

// Returns the cached picture, takes the loader's result or decodes here, in that order. A failure
// throws and is not remembered, so the next call tries again.
const Renderer::Picture& Renderer::LoadPicture(const std::string& name) {
    if (const auto it = pictures.find(name); it != pictures.end()) return it->second;
    if (!IsAssetName(name)) throw std::runtime_error("'" + name + "' is not a picture name (letters, digits, _ and -)");
    const double t0 = NowMs();
    DecodedPicture picture;
    bool fromLoader = false;
    {
        std::unique_lock<std::mutex> lock(loaderMutex);
        // Waits just for this picture, not for the rest of the queue. An idle loader leaves
        // loading empty, and the name check has ruled out an empty name, so the wait ends then.
        pictureDone.wait(lock, [&] { return loading != name; });
        if (auto it = decoded.find(name); it != decoded.end()) {
            picture = std::move(it->second);
            decoded.erase(it);
            fromLoader = true;
        } else {
            // Taken out of the queue so that the loader does not decode the same file as well.
            queue.erase(std::remove(queue.begin(), queue.end(), name), queue.end());
        }
    }
    const std::filesystem::path path = PicturePath(name);
    if (!fromLoader) picture = DecodePicture(path);
    // Empty pixels are the sign of failure throughout; error then holds the reason.
    if (picture.pixels.empty())
        throw std::runtime_error("cannot load the picture " + path.generic_string() + " (" + picture.error + ")");
    Picture uploaded = UploadPicture(picture);
    // The time includes any wait for the loader.
    AddLoadStat(pictureStats, NowMs() - t0, fromLoader ? name : name + "*");
    return pictures.emplace(name, uploaded).first->second;
}

// Skips names that are refused, known to be missing, already loaded or already on their way.
// Starts the loader thread on the first name worth queueing.
void Renderer::QueuePictures(const std::vector<std::string>& names, bool urgent) {
    std::unique_lock<std::mutex> lock(loaderMutex);
    std::unordered_set<std::string> waiting(queue.begin(), queue.end());
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        if (!IsAssetName(name) || pictures.count(name) || missing.count(name) || decoded.count(name) ||
            name == loading || waiting.count(name))
            continue;
        // Also catches a name given twice in the same call.
        waiting.insert(name);
        kept.push_back(name);
    }
    if (kept.empty()) return;
    // Urgent names go in front as a block and keep their order. A name already waiting was skipped
    // above and is not moved forward.
    if (urgent) queue.insert(queue.begin(), kept.begin(), kept.end());
    else queue.insert(queue.end(), kept.begin(), kept.end());
    if (!loaderThread.joinable()) loaderThread = std::thread([this] { LoaderMain(); });
    lock.unlock();
    workReady.notify_one();
}

// Holds the lock except while decoding. A stop request during a decode takes effect when that
// decode ends.
void Renderer::LoaderMain() {
    stbi_set_flip_vertically_on_load_thread(0);
    std::unique_lock<std::mutex> lock(loaderMutex);
    for (;;) {
        if (stop) return;
        if (queue.empty()) {
            // Waking proves nothing by itself, so the loop checks stop and the queue again.
            workReady.wait(lock);
            continue;
        }
        const std::string name = queue.front();
        queue.pop_front();
        // Set in the same lock hold as the pop, so another thread never sees the name in neither
        // place.
        loading = name;
        const std::filesystem::path path = PicturePath(name);
        lock.unlock();
        DecodedPicture picture = DecodeFile(path);
        lock.lock();
        // A failure is left for the main thread's own load to report.
        if (!picture.pixels.empty()) {
            decoded[name] = std::move(picture);
            loaderDone.push_back(name);  // a success is never decoded again, so this stays small
        }
        // Comes after the store into decoded, so a LoadPicture woken here finds the result.
        loading.clear();
        pictureDone.notify_all();
    }
}

// Both limits are checked after an upload, so a call makes progress even with a budget of 0, and
// the last picture may carry the sum past the byte cap. These uploads do not enter pictureStats.
void Renderer::UploadReadyPictures(double budgetMs) {
    const double t0 = NowMs();
    size_t bytes = 0;
    for (;;) {
        std::string name;
        DecodedPicture picture;
        {
            std::lock_guard<std::mutex> lock(loaderMutex);
            if (decoded.empty()) return;
            auto first = decoded.begin();
            name = first->first;
            picture = std::move(first->second);
            decoded.erase(first);
        }
        bytes += size_t(picture.width) * size_t(picture.height) * 4;
        // A picture that is already loaded keeps its texture and the second copy is dropped.
        if (!pictures.count(name)) pictures.emplace(name, UploadPicture(picture));
        if (NowMs() - t0 >= budgetMs || bytes > kUploadByteCap) return;
    }
}

// Scans the folder on the first call and filters that list afterwards, so files added later do not
// appear. An empty prefix matches every name.
std::vector<std::string> Renderer::ListPictures(const std::string& prefix) {
    if (!artListed) {
        for (const std::string& file : Vorn::Package::ListFiles(root / "Art", false)) {
            // Five characters is the shortest possible file name: one letter and the suffix.
            if (file.size() < 5 || file.compare(file.size() - 4, 4, ".png") != 0) continue;
            const std::string stem = file.substr(0, file.size() - 4);
            if (IsAssetName(stem)) artNames.push_back(stem);
        }
        std::sort(artNames.begin(), artNames.end());
        artNames.erase(std::unique(artNames.begin(), artNames.end()), artNames.end());
        artListed = true;
    }
    std::vector<std::string> out;
    for (const std::string& name : artNames)
        if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
    return out;
}

}  // namespace Ferrant
