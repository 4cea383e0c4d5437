/*
 * Turns Ogg Vorbis bytes in memory into interleaved stereo floats, or a whole file into 16-bit
 * samples. libvorbisfile pulls the bytes through callbacks that share one read position, kept
 * beside the decoder's state. Opening reads the headers, checks the pages and fixes a frame limit;
 * reading counts decoded frames against that limit, and rewinding restarts the count. Once an
 * error text is set, reads give 0 until a successful rewind or another open clears it.
 */
#include "Engine/Audio/Vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Vorn::Audio {

namespace {

struct Source {
    const char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

size_t ReadBytes(void* into, size_t size, size_t count, void* source) {
    auto* s = static_cast<Source*>(source);
    if (size == 0) return 0;
    // Counts whole items, so a shorter tail stays unread: with 10 bytes left and size 4, a request
    // for 5 gives 2 items and moves at by 8. SeekBytes keeps at within size, so the subtraction
    // cannot wrap.
    const size_t n = std::min(count, (s->size - s->at) / size);
    std::memcpy(into, s->data + s->at, n * size);
    s->at += n * size;
    return n;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<Source*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->at) : ogg_int64_t(s->size);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    // Checks the offset before adding, so base + offset cannot overflow. With size 100 and at 40,
    // SEEK_CUR takes offsets from -40 to 60; landing exactly on the end is allowed.
    if (offset < -base || offset > ogg_int64_t(s->size) - base) return -1;
    s->at = size_t(base + offset);
    return 0;
}

long TellBytes(void* source) { return long(static_cast<Source*>(source)->at); }

const char* Reason(int code) {
    switch (code) {
    case OV_ENOTVORBIS: return "not an Ogg Vorbis stream";
    case OV_EBADHEADER: return "damaged Vorbis header";
    case OV_EVERSION: return "unsupported Vorbis version";
    case OV_EREAD: return "cannot read the stream";
    case OV_HOLE:
    case OV_EBADLINK:
    case OV_EBADPACKET: return "damaged audio data";
    case OV_ENOSEEK: return "the stream cannot seek";
    default: return "the decoder failed";
    }
}

// Walks every page: libvorbisfile skips a page whose checksum fails and stops quietly at a cut,
// so a bit flip or a truncation would otherwise play as a shorter song.
std::string CheckPages(const std::string& bytes) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::string problem;
    bool ended = false;
    size_t fed = 0, pages = 0;
    ogg_page page;
    while (problem.empty()) {
        // Positive means a whole page with a matching checksum, negative a number of bytes skipped
        // in search of a page start, zero that more input is needed.
        const long r = ogg_sync_pageseek(&sync, &page);
        if (r > 0) {
            ++pages;
            ended = ogg_page_eos(&page) != 0;
            continue;
        }
        if (r < 0) {
            // What the sync buffer still holds was fed but not consumed: 65536 fed with 60536 left
            // over reports byte 5000, where the search resumes.
            problem = "damaged data near byte " + std::to_string(fed - size_t(sync.fill - sync.returned));
            break;
        }
        if (fed == bytes.size()) break;
        const size_t n = std::min<size_t>(bytes.size() - fed, 65536);
        char* buffer = ogg_sync_buffer(&sync, long(n));
        if (!buffer) {
            problem = "the decoder failed";
            break;
        }
        std::memcpy(buffer, bytes.data() + fed, n);
        ogg_sync_wrote(&sync, long(n));
        fed += n;
    }
    // Left-over bytes are a page that never completed. ended keeps the flag of the last page seen,
    // so a cut exactly between two pages is noticed too.
    if (problem.empty() && (sync.fill > sync.returned || (pages > 0 && !ended))) problem = "the file is cut short";
    ogg_sync_clear(&sync);
    return problem;
}

}  // namespace

// vf keeps a pointer to source, so both live in one heap object whose address stays put when the
// owning pointer moves.
struct VorbisStream::File {
    Source source;
    OggVorbis_File vf;
};

VorbisStream::VorbisStream() = default;
VorbisStream::~VorbisStream() { Close(); }

bool VorbisStream::IsOpen() const { return file_ != nullptr; }

void VorbisStream::Close() {
    // ov_clear has to run while File still exists. error_ is not reset here, so a reason outlives
    // Close.
    if (file_) ov_clear(&file_->vf);
    file_.reset();
    channels_ = 0;
    rate_ = 0;
    length_ = limit_ = decoded_ = 0;
    stated_ = -1;
}

bool VorbisStream::Open(const std::string& bytes) {
    Close();
    error_.clear();
    if (bytes.empty()) {
        error_ = "the file is empty";
        return false;
    }
    auto file = std::make_unique<File>();
    file->source = Source{bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
    const int code = ov_open_callbacks(&file->source, &file->vf, nullptr, 0, callbacks);
    if (code < 0) {
        error_ = Reason(code);  // nothing to clear: a failed open frees what it took
        return false;
    }
    file_ = std::move(file);
    const vorbis_info* info = ov_info(&file_->vf, -1);
    if (!info || info->channels < 1) {
        Close();
        error_ = "damaged Vorbis header";
        return false;
    }
    // Runs after the open so that foreign data is reported as not Vorbis rather than as damage.
    if (std::string problem = CheckPages(bytes); !problem.empty()) {
        Close();
        error_ = problem;
        return false;
    }
    channels_ = info->channels;
    rate_ = info->rate;
    // Each packet takes at least one lacing byte and yields at most half a long block.
    long halfBlock = 0;
    const long links = ov_streams(&file_->vf);
    for (long i = 0; i < std::max(links, 1L); ++i)
        if (const vorbis_info* link = ov_info(&file_->vf, int(i)))
            halfBlock = std::max<long>(halfBlock, vorbis_info_blocksize(const_cast<vorbis_info*>(link), 1) / 2);
    // 6800 bytes with a long block of 2048 allow 6800 * 1024 = 6963200 frames, well under the cap
    // of 79380000.
    const int64_t fits = int64_t(bytes.size()) * std::max<long>(halfBlock, 1);
    limit_ = std::min(fits, kMaxMusicFrames);
    const ogg_int64_t stated = ov_pcm_total(&file_->vf, -1);
    stated_ = stated >= 0 ? int64_t(stated) : -1;
    length_ = stated > 0 ? std::min<int64_t>(stated, limit_) : limit_;
    return true;
}

int VorbisStream::ReadStereo(float* into, int frames, bool monoToBoth) {
    if (!file_ || !error_.empty()) return 0;
    int got = 0;
    while (got < frames && decoded_ < limit_) {
        float** pcm = nullptr;
        int link = 0;
        // Asking for no more than the limit leaves makes the stream end there without an error.
        // The decoder may give fewer frames than asked, hence the loop.
        const int want = int(std::min<int64_t>(frames - got, limit_ - decoded_));
        const long n = ov_read_float(&file_->vf, &pcm, want, &link);
        if (n < 0) {
            error_ = Reason(int(n));
            break;
        }
        if (n == 0) break;
        const vorbis_info* info = ov_info(&file_->vf, link);
        if (!info || info->channels != channels_ || info->rate != rate_) {
            error_ = "the stream changes its format part way";
            break;
        }
        const float* left = pcm[0];
        const float* right = channels_ > 1 ? pcm[1] : nullptr;
        float* out = into + size_t(got) * 2;
        const float* second = right ? right : monoToBoth ? left : nullptr;
        if (second) {
            long i = 0;
#if defined(__SSE2__)
            for (; i + 4 <= n; i += 4) {
                // Four frames a step: the low halves interleave to l0 r0 l1 r1, the high ones to
                // l2 r2 l3 r3. With n = 10 this covers 8 frames and the plain loop does the last
                // 2.
                const __m128 l = _mm_loadu_ps(left + i), r = _mm_loadu_ps(second + i);
                _mm_storeu_ps(out + i * 2, _mm_unpacklo_ps(l, r));
                _mm_storeu_ps(out + i * 2 + 4, _mm_unpackhi_ps(l, r));
            }
#endif
            for (; i < n; ++i) {
                out[i * 2] = left[i];
                out[i * 2 + 1] = second[i];
            }
        } else {
            for (long i = 0; i < n; ++i) {
                out[i * 2] = left[i];
                out[i * 2 + 1] = 0.0f;
            }
        }
        got += int(n);
        decoded_ += n;
    }
    return got;
}

bool VorbisStream::Rewind() {
    if (!file_) return false;
    const int code = ov_pcm_seek(&file_->vf, 0);
    if (code < 0) {
        error_ = Reason(code);
        return false;
    }
    // Going back also lifts an earlier damage error. The count must restart, or the second pass
    // would run into limit_ early.
    error_.clear();
    decoded_ = 0;
    return true;
}

bool DecodeVorbisStereo16(const std::string& bytes, std::vector<int16_t>& frames, int& channels, long& rate,
                          std::string& error) {
    frames.clear();
    VorbisStream stream;
    if (!stream.Open(bytes)) {
        error = stream.Error();
        return false;
    }
    channels = stream.Channels();
    rate = stream.Rate();
    // The stated length is only a hint; never reserve more than a plain song needs.
    frames.reserve(size_t(std::min<int64_t>(stream.Length(), int64_t(44100) * 600)) * 2);
    std::vector<float> chunk(size_t(4096) * 2);
    for (;;) {
        const int n = stream.ReadStereo(chunk.data(), 4096, true);
        if (n <= 0) break;
        for (int i = 0; i < n * 2; ++i) {
            // Full scale 1.0 would become 32768, one past int16_t, so it is held to 32767; -1.0
            // fits as -32768 and 0.5 gives 16384.
            const float v = std::clamp(chunk[size_t(i)] * 32768.0f, -32768.0f, 32767.0f);
            frames.push_back(int16_t(std::lrint(v)));
        }
    }
    // ReadStereo gives 0 both at the end and on damage; the error text tells them apart, and
    // frames from before the damage are dropped.
    if (!stream.Error().empty()) {
        frames.clear();
        error = stream.Error();
        return false;
    }
    return true;
}

}  // namespace Vorn::Audio
