#include "Games/Veyl/Video/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Engine/Assets/AssetRoot.h"
#include "Engine/Graphics/GlHelpers.h"
#include "Engine/Platform/Util.h"

namespace Veyl {

namespace {

const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTexY;
uniform sampler2D uTexCb;
uniform sampler2D uTexCr;
uniform vec2 uUvMax;
uniform float uAlpha;
void main() {
    vec2 uv = vec2(vUv.x * uUvMax.x, (1.0 - vUv.y) * uUvMax.y);
    float y = texture(uTexY, uv).r - 0.0627451;
    float cb = texture(uTexCb, uv).r - 0.5019608;
    float cr = texture(uTexCr, uv).r - 0.5019608;
    vec3 rgb = vec3(1.16438356 * y + 1.59602678 * cr,
                    1.16438356 * y - 0.39176229 * cb - 0.81296765 * cr,
                    1.16438356 * y + 2.01723214 * cb);
    fragColor = vec4(clamp(rgb, 0.0, 1.0), uAlpha);
}
)";

GLuint Compile(GLenum kind, const char* source) {
    std::string log;
    const GLuint s = Vorn::Gl::CompileSource(kind, source, &log, 1023);
    if (!s) throw std::runtime_error("VideoPlayer shader: " + log);
    return s;
}

}  // namespace

VideoPlayer::~VideoPlayer() { Close(); }

bool VideoPlayer::Open(const std::wstring& path, bool withAudio, float volume) {
    Close();
    const std::string narrow = Vorn::Util::ToNarrow(path);
    if (!Vorn::Package::ReadFile(narrow, bytes) || bytes.empty()) {
        bytes = std::string();
        error = "cannot read video " + narrow;
        return false;
    }
    stream = Vorn::Video::Mpeg1Stream::FromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Without pack and system headers the stream would wait forever for pictures that never come.
    if (!stream->has_decoders) {
        error = "not an MPEG-1 system stream (no pack and system headers): " + narrow;
        Close();
        return false;
    }
    if (auto* v = stream->Video(); v && v->HasHeader()) {
        width = v->width;
        height = v->height;
        frame_rate = v->frame_rate;
    }
    duration = stream->Demux().Duration(Vorn::Video::Mpeg1Demux::VideoStream);
    stream->SetPictureCallback(&OnPicture, this);

    auto* a = stream->Audio();
    if (withAudio && a) {
        if (a->SampleRate() == 44100) {
            OpenSound(volume);
            EnableSound();
        } else {
            stream->SetAudioEnabled(false);
        }
    } else if (withAudio) {
        // A later system header or the first audio packet may still open the sound: its first
        // block decides, by its sampling frequency, whether the device opens.
        soundPending = true;
        soundVolume = volume;
        EnableSound();
    } else {
        stream->SetAudioEnabled(false);
    }

    if (!BuildProgram()) {
        Close();
        return false;
    }
    for (int i = 0; i < 10 && !frame_ready && !stream->has_ended; ++i) stream->Decode(0.005);
    if (const auto* v = stream->Video(); v && v->Refusal()) {
        // Pictures that would be noise are not shown; the sound plays on, and without sound there
        // is nothing to play.
        error = std::string(v->Refusal()) + ": " + narrow;
        width = height = 0;
        frame_rate = 0;
        if (!audio && !soundPending) {
            Close();
            return false;
        }
    }
    time = stream->time;
    return true;
}

void VideoPlayer::OpenSound(float volume) {
    Vorn::Audio::DeviceConfig config;
    config.channels = 2;
    audio.reset();
    audio = std::make_unique<Vorn::Audio::Device>(true, std::string(), std::vector<std::string>{}, config);
    if (audio->MusicDeck(0).capacity == 0) audio->OpenMusicRing(0, 2.0);
    audio->SetMusicDeck(0, std::clamp(volume, 0.0f, 1.0f), 0.01f);
}

void VideoPlayer::EnableSound() {
    stream->audio_stream_index = 0;
    stream->SetAudioEnabled(true);
    stream->audio_lead_time = 0.14;
    stream->SetSoundCallback(&OnSound, this);
}

bool VideoPlayer::BuildProgram() {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    std::string log;
    program = Vorn::Gl::LinkStages(vs, fs, &log, 1023);
    if (!program) {
        error = "VideoPlayer link: " + log;
        return false;
    }
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uTexY"), 0);
    glUniform1i(glGetUniformLocation(program, "uTexCb"), 1);
    glUniform1i(glGetUniformLocation(program, "uTexCr"), 2);
    glUseProgram(0);
    uvMaxLoc = glGetUniformLocation(program, "uUvMax");
    alphaLoc = glGetUniformLocation(program, "uAlpha");
    glGenVertexArrays(1, &vao);
    glGenTextures(3, textures);
    for (GLuint t : textures) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void VideoPlayer::OnPicture(Vorn::Video::Mpeg1Stream*, const Vorn::Video::Mpeg1Frame* frame, void* user) {
    if (frame) static_cast<VideoPlayer*>(user)->Upload(*frame);
}

void VideoPlayer::OnSound(Vorn::Video::Mpeg1Stream*, const Vorn::Video::Mpeg1Samples* samples, void* user) {
    auto* self = static_cast<VideoPlayer*>(user);
    if (self->soundPending) {
        // Sound at another rate plays silently; its blocks are dropped here (switching the stream's
        // sound off from inside its own decoding would make it read on to the end for packets).
        self->soundPending = false;
        if (self->stream->Audio() && self->stream->Audio()->SampleRate() == 44100) self->OpenSound(self->soundVolume);
    }
    if (!samples || !self->audio) return;
    // The ring plays on the stream's clock: a block stamped later than the sound written so far (or
    // than now, when that has run out) waits behind silence, and one stamped earlier loses what
    // overlaps.
    const double rate = 44100;
    int skip = 0;
    {
        const double gap = samples->time - std::max(self->soundEnd, self->stream->time);
        if (gap > 0.001) {
            static const float silence[2 * 1024] = {};
            for (long left = std::lround(gap * rate); left > 0; left -= 1024)
                self->audio->WriteMusic(0, silence, int(std::min(left, 1024L)));
        } else if (self->soundEnd >= 0 && samples->time < self->soundEnd - 0.001) {
            skip = int(std::min<long>(samples->count, std::lround((self->soundEnd - samples->time) * rate)));
        }
    }
    if (skip < samples->count)
        self->audio->WriteMusic(0, samples->interleaved + 2 * skip, samples->count - skip);
    self->soundEnd = std::max(self->soundEnd, samples->time + samples->count / rate);
}

void VideoPlayer::Upload(const Vorn::Video::Mpeg1Frame& frame) {
    if (!textures[0]) return;
    if (width == 0) {
        // A video that only a later system header or its first packet opened.
        if (auto* v = stream->Video()) frame_rate = v->frame_rate;
    }
    // A later sequence header may change the picture size (two clips joined).
    width = frame.width;
    height = frame.height;
    const Vorn::Video::Mpeg1Plane* planes[3] = {&frame.y, &frame.cb, &frame.cr};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < 3; ++i) {
        const auto& p = *planes[i];
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        if (texWidth[i] == p.width && texHeight[i] == p.height) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.width, p.height, GL_RED, GL_UNSIGNED_BYTE, p.data);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.width, p.height, 0, GL_RED, GL_UNSIGNED_BYTE, p.data);
            texWidth[i] = p.width;
            texHeight[i] = p.height;
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    frame_ready = true;
}

void VideoPlayer::Draw(int x, int y, int w, int h, float alpha) {
    if (!frame_ready || !program || w <= 0 || h <= 0 || !(alpha > 0.001f)) return;
    glViewport(x, y, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    const bool blend = alpha < 0.999f;
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    glUseProgram(program);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
    glUniform2f(uvMaxLoc, texWidth[0] ? float(width) / float(texWidth[0]) : 1.0f,
                texHeight[0] ? float(height) / float(texHeight[0]) : 1.0f);
    glUniform1f(alphaLoc, std::clamp(alpha, 0.0f, 1.0f));
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
    if (blend) glDisable(GL_BLEND);
}

// The stream's seek takes the sound along with the pictures (its buffered sound is dropped and the
// decoder starts at the new place); a seek that fails leaves pictures, clock and sound as they were.
bool VideoPlayer::Seek(double seconds) {
    if (!stream) return false;
    // Sound already queued from before the seek plays out; what the seek brings is placed from the
    // picture's time on.
    const double soundBefore = soundEnd;
    soundEnd = -1;
    if (!stream->Seek(seconds)) {
        soundEnd = soundBefore;
        return false;
    }
    bool picture = false;
    if (const Vorn::Video::Mpeg1Frame* f = stream->DecodeVideo()) {
        stream->time = f->time;
        Upload(*f);
        picture = true;
    }
    time = stream->time;
    ended = stream->has_ended;
    return picture;
}

void VideoPlayer::Close() {
    if (audio) {
        audio->SetMusicDeck(0, 0.0f, 0.005f);
        audio->Close();
        audio.reset();
    }
    stream.reset();
    std::string().swap(bytes);
    if (textures[0]) glDeleteTextures(3, textures);
    textures[0] = textures[1] = textures[2] = 0;
    if (vao) glDeleteVertexArrays(1, &vao);
    vao = 0;
    if (program) glDeleteProgram(program);
    program = 0;
    width = height = 0;
    for (int i = 0; i < 3; ++i) texWidth[i] = texHeight[i] = 0;
    frame_ready = ended = false;
    soundPending = false;
    soundEnd = 0;
    time = 0;
}

}  // namespace Veyl
