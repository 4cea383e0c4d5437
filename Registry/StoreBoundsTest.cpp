// Every pool, cache and queue the engine and the games keep from frame to frame, one row each:
// the row drives the store past its bound and checks that it stays at the bound and does there
// what the table says (drops everything and starts afresh, drops the oldest, refuses the newest).
// The README's table of stores lists the same rows.
#include <gtest/gtest.h>
#include <imgui.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Assets/Package.h"
#include "Engine/Audio/Device.h"
#include "Engine/Audio/SoundBank.h"
#include "Engine/Audio/WavFixtures.h"
#include "Engine/Canvas2D/Context.h"
#include "Engine/Editor/Studio.h"
#include "Engine/Graphics/ShaderProgram.h"
#include "Engine/Graphics/Texture2D.h"
#include "Engine/Online/OnlineTable.h"
#include "Engine/Online/PeerGate.h"
#include "Engine/Online/Transport.h"
#include "Engine/Platform/DrawCache.h"
#include "Engine/Online/Crash.h"
#include "Engine/Testing/GLTestContext.h"
#include "Engine/Testing/TestSupport.h"
#include "Engine/Text/TextEngine.h"
#include "Games/Corvane/Play/Vfx.h"
#include "Games/Ferrant/Online/RoomClient.h"
#include "Games/Ferrant/Render/Renderer.h"
#include "Games/Ferrant/Session/Session.h"
#include "Games/Tamsek/Session/Room/RoomHost.h"
#include "Games/Tamsek/Session/Room/Wire.h"

namespace {

namespace Canvas = Vorn::Canvas2D;

// A system path, not a file of the checkout: the canvas rows that load it need the DejaVu fonts
// installed at this place.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One store under test. Only drive does any checking; the other fields are text, so a limit
// changed in the engine has to be changed by hand in bound as well.
struct Row {
    const char* name;     // the test's name
    const char* store;    // as the README's table names it
    const char* bound;
    const char* atBound;
    // Runs in the body of the test, so a failed ASSERT or a skip inside it leaves this function
    // only, and the test then ends because nothing follows the call.
    std::function<void()> drive;
};

// ---- The 2D canvas (no GL: what is batched is emptied by a flush without a program) ----

void PathPool() {
    // The sum counts the arrays in use by the path and those waiting in the pool. One rounded
    // rectangle a path must keep it at two or fewer for all 20,000 paths; an array not taken back
    // would push it up path after path.
    Canvas::Context c;
    for (int i = 0; i < 20000; ++i) {
        c.BeginPath();
        double radii[4] = {6, 6, 6, 6};
        c.RoundRect(10, 10, 80, 24, radii);  // the same every time: kept from the second on
        ASSERT_LE(c.pointPool.size() + c.subpaths.size(), 2u) << "path " << i;
    }
}

// A solid star of 12 points moved by i, filled twice so that it is kept.
void FillStar(Canvas::Context& c, int i) {
    for (int twice = 0; twice < 2; ++twice) {
        c.BeginPath();
        for (int k = 0; k < 12; ++k) {
            const double a = k * std::numbers::pi / 6, r = k % 2 ? 10 : 20;
            // The shift of 0.01 a star is what makes each one a new shape to the cache. Angles
            // step by 30 degrees, with even points at radius 20 and odd ones at 10.
            c.LineTo(100 + 0.01 * i + r * std::cos(a), 100 + r * std::sin(a));
        }
        c.Fill();
        // Without the flush the batched triangles of thousands of stars would pile up in the
        // context.
        c.Flush();
    }
}

void ShapeCache() {
    Canvas::Context c;
    c.SetFillStyle(Canvas::Paint::Solid(Canvas::Rgba(200, 80, 40, 1)));
    size_t most = 0;
    // The bound is passed by 1,000 shapes. With 4,096 entries the 4,097th star finds the cache
    // full, everything goes, and that star is the first of the new set.
    for (int i = 0; i < int(Canvas::ShapeCache::kMaxEntries) + 1000; ++i) {
        FillStar(c, i);
        most = std::max(most, c.shapeCache.Size());
        ASSERT_LE(c.shapeCache.Bytes(), Canvas::ShapeCache::kMaxBytes);
    }
    EXPECT_EQ(most, Canvas::ShapeCache::kMaxEntries);
    // 4,096 + 1,000 stars less the 4,096 dropped leave at most 1,000. A cache that dropped one old
    // entry for each new one would still be full here and fail.
    EXPECT_LT(c.shapeCache.Size(), 1001u) << "every entry was dropped at the bound";
    // Star 0 was dropped with the others, so filling it again has to store it anew.
    FillStar(c, 0);
    EXPECT_GT(c.shapeCache.Size(), 0u);
}

void GlyphAtlas() {
    Canvas::Context c;
    c.LoadFont(kSans);
    // A space has no pixels, so the entries run out before the atlas area does and the row meets
    // the bound on the count alone.
    const int space = c.fonts[0]->GlyphIndex(' ');
    size_t most = 0;
    for (size_t i = 0; i < Canvas::kAtlasMaxEntries + 1000; ++i) {
        // Steps of 1/64 are exact in binary, so no two sizes fall together. The last of the 66,536
        // requests asks for a size of about 1,047.6.
        c.RequestGlyph(0, space, 8 + double(i) / 64, 0, 0);  // a size of its own each time
        most = std::max(most, c.atlasEntries.size());
    }
    EXPECT_EQ(most, Canvas::kAtlasMaxEntries);
    // Request 65,537 empties the atlas and becomes its first new entry, so 66,536 - 65,536 = 1,000
    // remain after exactly one reset.
    EXPECT_EQ(c.atlasEntries.size(), 1000u);
    EXPECT_EQ(c.atlasResets, 1);
    EXPECT_LE(c.atlasPixels.size(), size_t(Canvas::kAtlasLimit) * Canvas::kAtlasLimit);
    const Canvas::AtlasEntry* a = c.RequestGlyph(0, c.fonts[0]->GlyphIndex('a'), 16, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->width, 0) << "a glyph with pixels is placed in the emptied atlas";
}

void GlyphIndices() {
    Canvas::Context c;
    c.LoadFont(kSans);
    Canvas::Font& f = *c.fonts[0];
    size_t most = 0;
    // 2 x 4,096 + 1,000 = 9,192 different code points. The range crosses scripts this font has no
    // glyphs for, so look-ups that find nothing must be stored too, or the exact counts below
    // would not come out.
    for (uint32_t code = 0x100; code < 0x100 + 2 * Canvas::Font::kGlyphIndexCacheLimit + 1000; ++code) {
        f.GlyphIndex(code);
        most = std::max(most, f.glyphIndexCache.size());
    }
    EXPECT_EQ(most, Canvas::Font::kGlyphIndexCacheLimit);
    // The look-ups numbered 4,097 and 8,193 each find the cache full and empty it, which leaves
    // 9,192 - 8,192 = 1,000.
    EXPECT_EQ(f.glyphIndexCache.size(), 1000u) << "emptied at the bound, twice";
}

void MeasuredWidths() {
    Canvas::Context c;
    c.LoadFont(kSans);
    size_t most = 0;
    // Measured before the flood, to be compared with the width worked out again once its entry has
    // gone.
    const double width = c.MeasureText("label");
    for (size_t i = 0; i < Canvas::MeasuredWidths::kMax + 1000; ++i) {
        c.MeasureText("label " + std::to_string(i));
        most = std::max(most, c.Stores().measuredWidths);
    }
    EXPECT_EQ(most, Canvas::MeasuredWidths::kMax);
    // The bound was reached, so a count below it now shows the emptying. The exact number is left
    // open because the plain label took a place as well.
    EXPECT_LT(c.Stores().measuredWidths, Canvas::MeasuredWidths::kMax);
    EXPECT_EQ(c.MeasureText("label"), width);
}

void RoundCaps() {
    Canvas::Context c;
    c.SetLineCap(Canvas::kRoundCap);
    c.SetLineWidth(6);
    size_t most = 0;
    // The table counts as full at half its slots, so the bound tested is kHalf and not kSlots.
    constexpr size_t kHalf = Canvas::Context::CapTable::kSlots / 2;
    for (size_t i = 0; i < kHalf + 1000; ++i) {
        // The angles cover half a turn and stop short of pi. A line at a + pi has the same two end
        // directions as one at a, so a full turn would bring repeats instead of new caps.
        const double a = double(i) / (kHalf + 1000) * std::numbers::pi;  // a direction of its own
        c.BeginPath();
        c.MoveTo(50, 50);
        c.LineTo(50 + 30 * std::cos(a), 50 + 30 * std::sin(a));
        c.Stroke();
        c.Flush();
        most = std::max(most, c.capTable.used);
    }
    EXPECT_LE(most, kHalf);
    // A table that only stopped taking caps at the bound would end at kHalf, so this tells
    // emptying from refusing.
    EXPECT_LT(c.capTable.used, kHalf) << "the table was emptied on the way";
}

void SavedStatesAndImages() {
    // Saves never restored are dropped at the next frame's start; images are made only by the
    // games' own calls (once each, at start or on a first use), never by drawing with one.
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(32, 32);
    gl.BindOffscreen();
    Canvas::Context c;
    std::vector<uint8_t> pixels(8 * 8 * 4, 255);
    const int image = c.UploadImage(8, 8, pixels.data());
    for (int frame = 0; frame < 300; ++frame) {
        // Begin is what drops the 20 states the frame before left behind. The two checks in this
        // loop fix the order: none after Begin, all 20 still there after End.
        c.Begin(32, 32, static_cast<int>(gl.OffscreenFramebuffer()), 1);
        ASSERT_EQ(c.Stores().savedStates, 0u);
        for (int i = 0; i < 20; ++i) c.Save();
        c.SetFillStyle(Canvas::Paint::Pattern(image));
        c.FillRect(0, 0, 16, 16);
        c.End();
        ASSERT_EQ(c.Stores().savedStates, 20u);
    }
    // 300 frames painted with the pattern, and the one upload is still the only image.
    EXPECT_EQ(c.Stores().images, 1u);
}

// ---- The interface ----

struct ImGuiFrames {
    // The least ImGui needs to run frames without a window or a renderer: a display size, a time
    // step and a built font atlas. A null IniFilename keeps the tests from reading or writing a
    // settings file.
    ImGuiFrames() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which has to exist before
        // NewFrame. The pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ImGuiFrames() { ImGui::DestroyContext(); }
};

void DrawCache() {
    ImGuiFrames frames;
    ImGui::NewFrame();
    // The cache belongs to the process and not to this row, so entries left by anything run before
    // would upset the count.
    Vorn::DrawCache::Clear();
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.Flags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    // _ResetForNewFrame empties the texture and clip stacks, so both are pushed again after each
    // reset, here and in the loop.
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.PushClipRectFullScreen();
    size_t most = 0;
    for (uint32_t i = 0; i < 5000; ++i) {
        for (int twice = 0; twice < 2; ++twice) {
            Vorn::DrawCache::Key key("bound row");
            // The number in the key tells the entries apart, not the picture. Keys 0 and 300 draw
            // the same rectangle, since the width repeats every 300, and still have to count as
            // two.
            key.Add(i);
            Vorn::DrawCache::Draw(&list, key, [&] {
                list.AddRectFilled(ImVec2(10, 10), ImVec2(60 + float(i % 300), 40), IM_COL32(200, 80, 40, 255), 6);
            });
        }
        most = std::max(most, Vorn::DrawCache::Size());
        // The list is never handed to a renderer, so it is emptied now and then to keep its
        // vertices from growing through the whole loop.
        if (list.VtxBuffer.Size > 200000) {
            list._ResetForNewFrame();
            list.PushTextureID(ImGui::GetIO().Fonts->TexID);
            list.PushClipRectFullScreen();
        }
    }
    EXPECT_EQ(most, 4096u);
    // 5,000 keys against 4,096 places: dropping all once at the bound leaves 904.
    EXPECT_LT(Vorn::DrawCache::Size(), 4096u) << "every entry was dropped at the bound";
    Vorn::DrawCache::Clear();
    ImGui::EndFrame();
}

void TextLayouts() {
    using Vorn::Text::TextEngine;
    // The engine is one per process. It is destroyed first so that the row starts with an empty
    // cache, and again at the end while the ImGui context still exists.
    Vorn::Text::TextEngine::Destroy();
    ImGuiFrames frames;
    TextEngine& engine = TextEngine::Instance();
    size_t most = 0;
    Vorn::Text::TextLayout* title = nullptr;
    for (int frame = 0; frame < 120; ++frame) {
        ImGui::NewFrame();
        // Asked for before the scores, so the title already counts as used in this frame when a
        // score finds the cache full.
        Vorn::Text::TextLayout* t = engine.Layout("Title", 20, 0, false);  // asked every frame
        if (title) EXPECT_EQ(t, title) << "a text of every frame is never evicted";
        title = t;
        for (int k = 0; k < 10; ++k) {
            // With the title and ten new scores a frame, the 384 places are taken by score 382,
            // the third of frame 38. Score 383 then has to make room while the title and the three
            // scores before it are in use.
            engine.Layout("score " + std::to_string(frame * 10 + k), 20, 0, false);
            most = std::max(most, engine.CacheSize());
        }
        ImGui::EndFrame();
    }
    EXPECT_EQ(most, TextEngine::kCacheLimit);
    EXPECT_LE(engine.CacheSize(), TextEngine::kCacheLimit);
    TextEngine::Destroy();
}

// ---- Sound ----

struct Bank {
    Vorn::Testing::TempDir dir{"vorn-bounds-bank"};
    std::vector<std::string> names{"s0"};
    // s0_0.wav is variant 0 of the name s0. The sound has to outlast the renders in the rows
    // below, which count the voices still active after them.
    Bank() { Vorn::Testing::WriteBytes(dir / "s0_0.wav", Vorn::Audio::Testing::MakeWav(Vorn::Audio::Testing::Constant(44100, 3000))); }
};

// An offline device renders only when the test calls Render, so requests stay in their ring until
// then and the counts do not depend on timing.
std::unique_ptr<Vorn::Audio::Device> OfflineDevice(const Bank& bank) {
    Vorn::Audio::DeviceConfig config;
    config.channels = 1;
    config.variants = 1;
    auto d = std::make_unique<Vorn::Audio::Device>(false, bank.dir.Path().string(), bank.names, config);
    d->offline = true;
    return d;
}

// Two bounds in a row: the request ring between renders, then the voices. 356 requests fill the
// 256 places of the ring, and the first render turns those into no more than 64 voices.
void Voices() {
    Bank bank;
    auto d = OfflineDevice(bank);
    std::vector<int16_t> out(Vorn::Audio::BufferFrames);
    size_t accepted = 0;
    for (uint32_t i = 0; i < Vorn::Audio::PlayRingSize + 100; ++i) {
        Vorn::Audio::PlayRequest r;
        if (d->Play(r) != 0) ++accepted;
    }
    EXPECT_EQ(accepted, Vorn::Audio::PlayRingSize) << "a full request ring refuses the newest";
    d->Render(out.data(), int(out.size()));
    EXPECT_EQ(d->ActiveVoices().size(), size_t(Vorn::Audio::MaxVoices));
    // The render emptied the ring, so these 100 requests get in. It is the second render that
    // finds no free voice for them.
    for (int i = 0; i < 100; ++i) {
        Vorn::Audio::PlayRequest r;
        d->Play(r);
    }
    d->Render(out.data(), int(out.size()));
    EXPECT_EQ(d->ActiveVoices().size(), size_t(Vorn::Audio::MaxVoices)) << "new voices are refused while all sound";
}

void TriggeredVoices() {
    Bank bank;
    auto d = OfflineDevice(bank);
    std::vector<int16_t> out(Vorn::Audio::BufferFrames);
    for (int frame = 0; frame < 20; ++frame) {
        // 178 triggers a frame against a ring of 128, and triggered voices have a limit of 32,
        // lower than the 64 for voices as a whole.
        for (uint32_t i = 0; i < Vorn::Audio::TriggerRingSize + 50; ++i) d->Trigger(0);
        d->Render(out.data(), int(out.size()));
        ASSERT_LE(d->ActiveVoices().size(), size_t(Vorn::Audio::MaxTriggeredVoices));
    }
    EXPECT_EQ(d->ActiveVoices().size(), size_t(Vorn::Audio::MaxTriggeredVoices));
}

void SoundBanks() {
    // One table per bank a process opens: a session started again (the hub starting a game once
    // more, the Studio reopening one) finds the one it decoded before.
    Bank bank;
    const Vorn::Audio::SampleTable* first = Vorn::Audio::LoadSoundBank(bank.dir.Path().string(), bank.names, 1);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(Vorn::Audio::LoadSoundBank(bank.dir.Path().string(), bank.names, 1), first);
        // Every 20th turn opens a device and closes it at the end of the statement. It must share
        // the table, and the turns after it show that the table outlives the device.
        if (i % 20 == 0) ASSERT_EQ(&OfflineDevice(bank)->Samples(), first);
    }
}

// ---- The Studio ----

void UndoHistory() {
    Vorn::Editor::EditBuffer b;
    // Set directly and not through SetText, so v0 is the starting text and makes no undo step of
    // its own.
    b.text = "v0";
    for (int i = 1; i <= 250; ++i) b.SetText("v" + std::to_string(i));
    EXPECT_EQ(b.undo.size(), Vorn::Editor::EditBuffer::kMaxUndo);
    // 250 edits push v0 to v249. The last 100 of them are v150 to v249, and v250 is the current
    // text.
    EXPECT_EQ(b.undo.front(), "v150") << "the oldest steps went";
    // 50 more than there are steps, so undoing with nothing left must do no harm. From here 100
    // steps are in redo; 50 redos make it 50 and 50, and 20 undos make it 30 and 70, still 100
    // together.
    for (int i = 0; i < 150; ++i) b.Undo();
    for (int i = 0; i < 50; ++i) b.Redo();
    for (int i = 0; i < 20; ++i) b.Undo();
    EXPECT_LE(b.undo.size() + b.redo.size(), Vorn::Editor::EditBuffer::kMaxUndo);
}

// ---- Online ----

void OnlineFetches() {
    // A port nobody listens on: each fetch fails at once but stays in flight until taken.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks a free one at bind. It is read back with getsockname,
    // and closing the socket leaves nobody listening there.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    close(s);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    Vorn::Online::Requests requests;
    int refused = 0;
    for (int i = 0; i < Vorn::Online::kMaxPendingRequests + 5; ++i)
        if (!Vorn::Online::StartFetch(requests, url, "")) ++refused;
    EXPECT_EQ(requests.pending.size(), size_t(Vorn::Online::kMaxPendingRequests));
    EXPECT_EQ(refused, 5);
    // Waits for each accepted fetch so that none is still running when requests goes out of scope.
    for (auto& [id, reply] : requests.pending) reply.wait();
}

// The n-th peer's address, only a key of the tables below: nothing is sent to it.
Vorn::Net::Endpoint Address(uint32_t n, uint16_t port = 1) {
    // The low 24 bits of n become the last three bytes of a 10.x.y.z address, so different n below
    // 2^24 never share one. For example, 999999 gives 10.15.66.63.
    return Vorn::Net::ParseEndpoint("10." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) +
                                        "." + std::to_string(n & 255) + ":" + std::to_string(port),
                                    port);
}

// Drives one table of peers not yet confirmed through its three limits in turn: the total, the
// number for one address and the lifetime. The kitchen and the delivery row share it with their
// own numbers.
template <class Record>
void PendingPeersAt(size_t capacity, size_t perAddress, double lifetime) {
    Vorn::Net::PendingPeers<Record> table(capacity, perAddress, lifetime);
    // Each touch is a microsecond after the last, so which peer is oldest is never in doubt, and
    // the whole fill takes far less than a lifetime. With a capacity of 1,024 the peers 1,024 to
    // 2,047 are left.
    for (uint32_t i = 0; i < 2 * capacity; ++i) table.Touch(Address(i), 1.0 + i * 1e-6);
    EXPECT_EQ(table.Size(), capacity);
    EXPECT_EQ(table.Find(Address(0)), nullptr) << "the oldest went first";
    EXPECT_NE(table.Find(Address(2 * uint32_t(capacity) - 1)), nullptr);
    // One address with many ports, as one machine opening socket after socket. With 4 an address,
    // ports 1 to 12 come by and 4 entries may stay. The number 999999 is well clear of the peers
    // used above.
    for (uint16_t port = 1; port <= 3 * perAddress; ++port) table.Touch(Address(999999, port), 2.0 + port * 1e-6);
    size_t same = 0;
    // AddressBytes leaves the port out, so all entries of that address are counted together.
    for (const auto& e : table.Entries()) same += Vorn::Net::AddressBytes(e.endpoint) == Vorn::Net::AddressBytes(Address(999999));
    EXPECT_EQ(same, perAddress);
    EXPECT_LE(table.Size(), capacity);
    table.Expire(2.0 + lifetime + 1);
    EXPECT_EQ(table.Size(), 0u) << "every sender goes after its lifetime";
}

void HostPendingHellos() {
    PendingPeersAt<Tamsek::PendingHello>(Tamsek::RoomHost::kMaxPending, Tamsek::RoomHost::kPendingPerAddress,
                                         Tamsek::RoomHost::kPendingLifetime);
}

void UnheardSenders() {
    PendingPeersAt<int>(Ferrant::kMaxUnheard, Ferrant::kUnheardPerAddress, Ferrant::kUnheardLifetime);
}

void SendBudgets() {
    Vorn::Net::UnconfirmedSendLimit limit;
    // Read from the same defaults that limit was made with, so the row follows the limit if it is
    // changed.
    const size_t bound = Vorn::Net::UnconfirmedSendLimit::Limits{}.addresses;
    size_t most = 0;
    for (uint32_t i = 0; i < 3 * bound; ++i) {
        limit.Allow(Address(i), 10, 1.0 + i * 0.001);
        most = std::max(most, limit.Addresses());
    }
    EXPECT_EQ(most, bound);
}

void DelayedDatagrams() {
    using Vorn::Net::Transport;
    Transport a, b;
    ASSERT_TRUE(a.Open(0));
    ASSERT_TRUE(b.Open(0));
    a.SetImpairment(Vorn::Net::Impairment::Parse("delay=60000"));  // nothing is handed on in the test
    const Vorn::Net::Endpoint toA = Vorn::Net::ParseEndpoint("127.0.0.1:" + std::to_string(a.LocalPort()), 1);
    std::vector<Vorn::Net::Datagram> got;
    // Small datagrams: the count bound. Sent in bursts a socket buffer holds, read until a read
    // finds nothing more (a full buffer drops the rest, as a network would).
    const std::vector<uint8_t> small(200, 7);
    size_t most = 0, past = 0;
    // 16,384 datagrams at 100 a round take at least 164 rounds. The far higher limit on rounds
    // allows for datagrams lost on the way and still ends the test if the bound is never reached.
    for (int round = 0; round < 4000 && past < 2000; ++round) {
        for (int i = 0; i < 100; ++i) b.Send(toA, small);
        size_t before = 0;
        // Reads until the number held stops growing. At the bound it cannot grow, so one read ends
        // the loop. The short sleep gives the datagrams time to arrive.
        do {
            before = a.Delayed();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            a.Receive(got);
            EXPECT_TRUE(got.empty());
        } while (a.Delayed() != before);
        most = std::max(most, a.Delayed());
        ASSERT_LE(a.Delayed(), Transport::kMaxDelayed);
        if (a.Delayed() == Transport::kMaxDelayed) past += 100;
    }
    EXPECT_EQ(most, Transport::kMaxDelayed);
    EXPECT_GE(past, 2000u) << "sent past the bound";
    a.Close();
    EXPECT_EQ(a.Delayed(), 0u);
    EXPECT_EQ(a.DelayedBytes(), 0u);

    // Large ones: the byte bound.
    ASSERT_TRUE(a.Open(0));
    // The socket was opened anew on port 0 and may have another port, so the address is made
    // again.
    const Vorn::Net::Endpoint again = Vorn::Net::ParseEndpoint("127.0.0.1:" + std::to_string(a.LocalPort()), 1);
    const std::vector<uint8_t> large(60000, 9);
    for (int i = 0; i < 400; ++i) {
        // One at a time, since a burst of 60,000-byte datagrams could overrun the socket buffer.
        b.Send(again, large);
        a.Receive(got);
        ASSERT_LE(a.DelayedBytes(), Transport::kMaxDelayedBytes);
    }
    // 8 MiB is 8,388,608 bytes: 139 datagrams make 8,340,000, and one more would pass the bound.
    // That is also far below the bound on the count, so only the bytes can be what stops it.
    EXPECT_GT(a.DelayedBytes(), Transport::kMaxDelayedBytes - large.size());
    EXPECT_EQ(a.DelayedBytes(), a.Delayed() * large.size());
}

// ---- The games ----

void KitchenInputEdges() {
    Tamsek::InputEdgeQueue queue;
    size_t refused = 0;
    for (size_t i = 0; i < Tamsek::Wire::kMaxEdges + 50; ++i) {
        Tamsek::InputFrame f;
        f.interact = 1;  // a press: an edge
        if (!queue.Push(f)) ++refused;
    }
    EXPECT_EQ(queue.Pending().size(), Tamsek::Wire::kMaxEdges);
    EXPECT_EQ(refused, 50u);
    // Acknowledging the newest number clears the older ones too; they need no acknowledgement
    // each.
    queue.Acknowledge(queue.Pending().back().number);
    EXPECT_TRUE(queue.Pending().empty());
}

void KitchenHostEdges() {
    Tamsek::InputEdgeReceiver receiver;
    Tamsek::InputFrame f;
    f.interact = 1;
    for (uint32_t n = 1; n <= Tamsek::Wire::kMaxEdges + 50; ++n) receiver.Accept(n, f);
    EXPECT_EQ(receiver.Queued(), Tamsek::Wire::kMaxEdges);
    // Edge 129 finds the queue full and the last accepted number stays at 128, so that number
    // never covers an edge that was dropped.
    EXPECT_EQ(receiver.LastAccepted(), Tamsek::Wire::kMaxEdges) << "edges past the bound are dropped";
    // Each call takes one edge off the queue, even with a frame that has no press in it.
    for (size_t i = 0; i < Tamsek::Wire::kMaxEdges; ++i) receiver.Next(Tamsek::InputFrame{});
    EXPECT_EQ(receiver.Queued(), 0u);
}

void RooftopTrail() {
    // Samples live 0.22 to 0.3 s and come at most every 12 ms, so play keeps some 25; the cap
    // holds whatever the frame times. Filled to the cap with samples of long lives first.
    Corvane::Vfx vfx;
    for (int i = 0; i < 36; ++i) {
        Corvane::TrailSample t;
        t.life = 100;
        t.back.x = float(i);  // 0 newest
        vfx.trail.push_back(t);
    }
    Corvane::Player player;
    // Rail grinding is a state in which the trail gets new samples.
    player.state = Corvane::PlayerState::RailGrind;
    size_t most = 0;
    for (int frame = 0; frame < 20000; ++frame) {
        // A step of 0.02 s is longer than the 12 ms between samples, so each frame may add one.
        vfx.UpdateTrails(player, glm::vec3(0.1f * frame, 0, 0), glm::vec3(0.1f * frame, 0.3f, 0), glm::vec3(-1), 0.02f);
        most = std::max(most, vfx.trail.size());
        if (frame == 9) {
            EXPECT_EQ(vfx.trail.size(), 36u);
            // Frames 0 to 9 put ten new samples in front. Of the first 36, those numbered 26 to 35
            // fell off the back, which leaves 25 as the last.
            EXPECT_EQ(vfx.trail.back().back.x, 25.0f) << "the ten oldest went";
        }
    }
    EXPECT_EQ(most, 36u);
    EXPECT_LT(vfx.trail.size(), 36u) << "the long-lived ones went at the cap, the rest at the end of their lives";
}

void DeliveryPictureMisses() {
    Ferrant::Renderer renderer;  // no GL: only looks for files
    size_t most = 0;
    // 3 x 1,024 + 100 = 3,172 names. Names 1,025, 2,049 and 3,073 each find the set full and empty
    // it, so 100 are left.
    for (size_t i = 0; i < 3 * Ferrant::Renderer::kMaxMissing + 100; ++i) {
        EXPECT_FALSE(renderer.HasPicture("made_up_" + std::to_string(i)));
        most = std::max(most, renderer.missing.size());
    }
    EXPECT_EQ(most, Ferrant::Renderer::kMaxMissing);
    EXPECT_EQ(renderer.missing.size(), 100u) << "forgotten at the bound";
}

void DeliveryUiPictureMisses() {
    if (!Vorn::Testing::HaveDisplay()) GTEST_SKIP() << "no display";
    Vorn::Testing::GLTestContext gl(64, 64);
    Vorn::Testing::TempDir dir("vorn-bounds-ferrant");
    Vorn::Package::AssetRoot = Vorn::Testing::SourceDir();
    // Set before the session exists, so that a crash in the test uploads no report.
    Vorn::Crash::UploadEnabled = false;
    std::filesystem::create_directories(dir / "Fonts");
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        std::filesystem::copy_file(Vorn::Testing::SourceDir() / "Games/Ferrant/Fonts" / font, dir / "Fonts" / font);
    std::filesystem::copy(Vorn::Testing::SourceDir() / "Games/Ferrant/Shaders", dir / "Shaders");
    // The smallest script with the three functions frame, draw and ui, all doing nothing, so that
    // no script looks up a picture and the count is the test's alone.
    Vorn::Testing::WriteBytes(dir / "Scripts/main.lua", "return { frame = function() end, draw = function() end, ui = function() end }\n");
    Vorn::Games::GameSpec spec;
    spec.id = "ferrant";
    spec.dir = dir.Path();
    {
        // The inner block ends the session while the GL context is still there, and before the
        // mounted packages are cleared.
        Ferrant::Session session(false, spec, (dir / "save.txt").string());
        size_t most = 0;
        for (size_t i = 0; i < 3 * Ferrant::Session::kMaxUiPictureMisses + 100; ++i) {
            // Odd numbers give names with spaces and an exclamation mark, even ones plain names.
            // Both kinds have to take a place among the misses for the exact count below to hold.
            EXPECT_EQ(session.FindUiImage(i % 2 ? "no such name!" + std::to_string(i) : "absent_" + std::to_string(i)),
                      nullptr);
            most = std::max(most, session.uiPictures.size());
        }
        EXPECT_EQ(most, Ferrant::Session::kMaxUiPictureMisses);
        EXPECT_EQ(session.uiPictures.size(), 100u);
    }
    Vorn::Package::Mounted().clear();
}

// The first text becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores only. A new store needs its function above, a row here and a row in the README.
const Row kRows[] = {
    {"CanvasPathPool", "canvas path pool", "the most subpaths one path had", "arrays taken back, none made", PathPool},
    {"CanvasShapeCache", "canvas shape cache", "4,096 shapes, 16 MiB", "all dropped, kept afresh", ShapeCache},
    {"CanvasGlyphAtlas", "canvas glyph atlas", "65,536 glyphs, 4096 x 4096 pixels", "emptied, glyphs made again",
     GlyphAtlas},
    {"CanvasGlyphIndices", "canvas fonts' code point look-ups", "4,096 per font", "emptied", GlyphIndices},
    {"CanvasMeasuredWidths", "canvas fonts' measured widths", "4,096 per font", "emptied", MeasuredWidths},
    {"CanvasRoundCaps", "canvas round caps", "4,096 caps", "emptied", RoundCaps},
    {"CanvasSavedStatesAndImages", "canvas saved states, images", "a frame's saves; the images a game makes",
     "emptied at the frame's start; never removed", SavedStatesAndImages},
    {"InterfaceDrawCache", "interface draw cache", "4,096 entries, 1 M vertices", "all dropped, kept afresh", DrawCache},
    {"TextLayoutCache", "text layout cache", "384 layouts", "those not asked for this frame dropped", TextLayouts},
    {"SoundVoices", "sound voices and play requests", "64 voices, 256 requests", "newest refused", Voices},
    {"SoundTriggers", "sound triggers", "32 voices, 128 requests", "newest refused", TriggeredVoices},
    {"SoundBanks", "sound banks", "one per bank a process opens", "the one decoded before", SoundBanks},
    {"StudioUndo", "Studio undo and redo", "100 steps together", "oldest dropped", UndoHistory},
    {"OnlineFetches", "online table's fetches", "8 in flight", "newest refused", OnlineFetches},
    {"KitchenPendingHellos", "kitchen room's unconfirmed senders", "1,024; 4 an address; 10 s",
     "oldest (of its address) dropped", HostPendingHellos},
    {"DeliveryUnheardSenders", "delivery room's unheard senders", "256; 4 an address; 10 s",
     "oldest (of its address) dropped", UnheardSenders},
    {"RoomSendBudgets", "rooms' per-address send budgets", "1,024 addresses", "the idlest dropped", SendBudgets},
    {"DelayedDatagrams", "impaired transport's delayed datagrams", "16,384 datagrams, 8 MiB", "newest dropped",
     DelayedDatagrams},
    {"KitchenInputEdges", "kitchen client's input edges", "128", "newest refused", KitchenInputEdges},
    {"KitchenHostEdges", "kitchen host's queued edges", "128", "newest dropped", KitchenHostEdges},
    {"RooftopTrail", "rooftop hero's trail", "36 samples", "oldest dropped", RooftopTrail},
    {"DeliveryPictureMisses", "delivery game's picture names not found", "1,024", "forgotten",
     DeliveryPictureMisses},
    {"DeliveryUiPictureMisses", "delivery ui's picture names not found", "1,024", "forgotten",
     DeliveryUiPictureMisses},
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of Row. Without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.store; }

class StoreBound : public ::testing::TestWithParam<Row> {};

TEST_P(StoreBound, StaysAtItsBound) {
    const Row& row = GetParam();
    // Puts the store, its bound and what happens there into the message of each failure in drive.
    SCOPED_TRACE(std::string(row.store) + ": " + row.bound + ", " + row.atBound);
    row.drive();
}

// The names come out as Stores/StoreBound.StaysAtItsBound/CanvasPathPool, so one store can be run
// alone with a filter.
INSTANTIATE_TEST_SUITE_P(Stores, StoreBound, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
