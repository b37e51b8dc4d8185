// Makes the demo's music, ambience and sound effects: synthesised here and
// encoded as Ogg Vorbis with fixed stream serial numbers, so that every build
// writes the same files. The pieces loop without a seam: every note is laid
// into a circular buffer of exactly the piece's length, so the tails of the
// last bar ring on over the first. Music is mastered loud (about -1 dBFS
// peaks) because the players' default level 128 lowers it by 13.6 dB.
//
// Usage: pk_demo_sounds GAME_DIR (writes GAME_DIR/BGM/*.OGG and GAME_DIR/SE/*.OGG)

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tools/oggenc/OggEncode.h"

namespace {

// Every generator and every Ogg file uses this one rate. A time of t seconds becomes frame t *
// kRate, so one second is 22050 stereo frames.
constexpr int32_t kRate = 22050;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Gives the equal-tempered pitch of a MIDI note number, and fractional notes are allowed. Note 69
// gives 440 Hz, 81 gives 880 Hz and 60 gives about 261.6 Hz.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Interleaved stereo float samples; with `circular`, writes wrap at the end.
struct Track {
    // Holds the left then the right sample of each frame, so frame k sits at s[2k] and s[2k+1].
    std::vector<float> s;
    bool circular = true;
    // The length is truncated to whole frames. For example, 3.0 s gives 66150 frames, which is
    // 132300 floats.
    explicit Track(double seconds, bool loop = true)
        : s(static_cast<size_t>(seconds * kRate) * 2, 0.0f), circular(loop) {}
    size_t Frames() const { return s.size() / 2; }
    void Add(int64_t frame, double left, double right) {
        const auto n = static_cast<int64_t>(Frames());
        // Wrapping folds any frame, negative or past the end, onto the circle. With 100 frames, -1
        // lands on 99 and 230 lands on 30, which is how a tail from the last bar sounds over the
        // first.
        if (circular) frame = ((frame % n) + n) % n;
        // Only a non-circular track can still be out of range here. Its samples are dropped, so a
        // sound effect's tail is cut at the track's end.
        if (frame < 0 || frame >= n) return;
        s[static_cast<size_t>(frame) * 2] += static_cast<float>(left);
        s[static_cast<size_t>(frame) * 2 + 1] += static_cast<float>(right);
    }
};

// A struck, decaying tone (a soft electric piano): harmonics that fade faster the higher they are.
void Piano(Track& t, double at, double seconds, double note, double gain, double pan) {
    const double f = Midi(note);
    const auto start = static_cast<int64_t>(at * kRate);
    // The note sounds for 1.2 s beyond its written length so that the release can die away.
    const auto len = static_cast<int64_t>((seconds + 1.2) * kRate);
    for (int64_t i = 0; i < len; ++i) {
        const double x = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, x / 0.006);
        const double release = x > seconds ? std::exp(-(x - seconds) * 6.0) : 1.0;
        double v = 0;
        for (int h = 1; h <= 5; ++h) {
            // Harmonic h has amplitude 1/h^1.6 and decays at 1.2 + 0.9h per second. The
            // fundamental decays at 2.1 and the fifth harmonic at 5.7, so the tone darkens as it
            // rings.
            v += std::sin(kTwoPi * f * h * x) * std::exp(-x * (1.2 + 0.9 * h)) / std::pow(h, 1.6);
        }
        v *= gain * attack * release;
        // Pan scales the left channel by 1 - pan and the right by 1 + pan. The melody's 0.25 gives
        // 0.75 and 1.25, and the broken chord's -0.35 leans left.
        t.Add(start + i, v * (1 - pan), v * (1 + pan));
    }
}

// A slow, soft chord tone with a little chorus.
void Pad(Track& t, double at, double seconds, double note, double gain) {
    const double f = Midi(note);
    const auto start = static_cast<int64_t>(at * kRate);
    const auto len = static_cast<int64_t>((seconds + 0.8) * kRate);
    for (int64_t i = 0; i < len; ++i) {
        const double x = static_cast<double>(i) / kRate;
        // The envelope is a 0.35 s linear fade-in, then after the held length a release falling by
        // e every 0.2 s within the 0.8 s tail.
        const double env = std::min(1.0, x / 0.35) * (x > seconds ? std::exp(-(x - seconds) * 5.0) : 1.0);
        // Left is tuned 0.2% flat and right 0.2% sharp, so the two sides beat at 0.4% of f. At 440
        // Hz that is about 1.76 Hz, which makes the slow chorus.
        const double l = std::sin(kTwoPi * f * 0.998 * x) + 0.25 * std::sin(kTwoPi * f * 2 * x);
        const double r = std::sin(kTwoPi * f * 1.002 * x) + 0.25 * std::sin(kTwoPi * f * 2.001 * x);
        t.Add(start + i, gain * env * l, gain * env * r);
    }
}

void Bass(Track& t, double at, double seconds, double note, double gain) {
    const double f = Midi(note);
    const auto start = static_cast<int64_t>(at * kRate);
    const auto len = static_cast<int64_t>((seconds + 0.3) * kRate);
    for (int64_t i = 0; i < len; ++i) {
        const double x = static_cast<double>(i) / kRate;
        // The envelope has a 10 ms attack and a slow e^-1.5x decay while held. After the held
        // length a fast e^-12 release ends the note within the 0.3 s tail.
        const double env = std::min(1.0, x / 0.01) * std::exp(-x * 1.5) * (x > seconds ? std::exp(-(x - seconds) * 12.0) : 1.0);
        const double v = gain * env * (std::sin(kTwoPi * f * x) + 0.3 * std::sin(kTwoPi * f * 2 * x));
        t.Add(start + i, v, v);
    }
}

// Compose reads melody[b] for every chord bar, so melody needs at least as many bars as chords.
// Each chord needs its root plus at least one note.
struct Piece {
    double bpm;
    std::vector<std::vector<int>> chords;  // per bar: root (bass) then the chord's notes
    std::vector<std::vector<int>> melody;  // per bar: 8 eighths, -1 holds the note before
};

Track Compose(const Piece& p) {
    // At 84 bpm a beat is about 0.714 s and a bar about 2.857 s, so M01's 8 bars make a loop of
    // about 22.86 s.
    const double beat = 60.0 / p.bpm;
    const double bar = 4 * beat;
    // The track is exactly the bars' length and circular, so the releases of the last bar wrap
    // onto the start.
    Track t(bar * static_cast<double>(p.chords.size()));
    for (size_t b = 0; b < p.chords.size(); ++b) {
        const double at = bar * static_cast<double>(b);
        const std::vector<int>& c = p.chords[b];
        // Each bar's bass plays the root for two beats, the root again from beat 2 for 1.5 beats,
        // then the fifth above (root + 7) on the last half beat.
        Bass(t, at, 2 * beat, c[0], 0.32);
        Bass(t, at + 2 * beat, 1.5 * beat, c[0], 0.22);
        Bass(t, at + 3.5 * beat, 0.5 * beat, c[0] + 7, 0.14);
        // Pads hold every chord note after the root for the whole bar. The broken chord then
        // cycles the same notes an octave up, half a beat late: with three notes, beats 0 to 3
        // take c[1], c[2], c[3], c[1].
        for (size_t i = 1; i < c.size(); ++i) Pad(t, at, bar, c[i], 0.07);
        // A broken chord in the middle register, answering the melody.
        for (int k = 0; k < 4; ++k) Piano(t, at + (k + 0.5) * beat, beat, c[1 + k % (c.size() - 1)] + 12, 0.06, -0.35);
        const std::vector<int>& m = p.melody[b];
        for (size_t e = 0; e < m.size(); ++e) {
            if (m[e] < 0) continue;
            // The scan runs forward over -1 holds. In {81, -1, 84, ...}, 81 lasts two eighths
            // before 84 starts. A hold never crosses into the next bar, and a -1 at the start of a
            // bar sounds nothing.
            size_t end = e + 1;
            while (end < m.size() && m[end] < 0) ++end;
            // Eighth e starts e * beat / 2 into the bar.
            Piano(t, at + static_cast<double>(e) * beat / 2, static_cast<double>(end - e) * beat / 2, m[e], 0.22, 0.25);
        }
    }
    return t;
}

// Rain: low-passed noise made continuous across the loop (filtered over two
// laps, the second kept), with drops scattered around the circle.
Track Rain(double seconds) {
    Track t(seconds);
    const size_t n = t.Frames();
    // The seed is fixed, so the rain's noise and drops come out identical on every run.
    uint32_t seed = 0x2545F491u;
    auto rnd = [&] {
        // A 32-bit linear congruential step that wraps modulo 2^32. Its top 24 bits are scaled to
        // [-1, 1).
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0 * 2 - 1;
    };
    std::vector<double> noise(n * 2);
    for (double& v : noise) v = rnd();
    double l = 0, r = 0, l2 = 0, r2 = 0;
    // Two one-pole low-passes run in series, with coefficients 0.12 and then 0.3. Lap 0 only warms
    // the filters. Lap 1 replays the same noise, so its first frame continues from the state its
    // own last frames leave, and the loop point joins without a click.
    for (size_t lap = 0; lap < 2; ++lap) {
        for (size_t i = 0; i < n; ++i) {
            l += 0.12 * (noise[i * 2] - l);
            r += 0.12 * (noise[i * 2 + 1] - r);
            l2 += 0.3 * (l - l2);
            r2 += 0.3 * (r - r2);
            if (lap == 1) t.Add(static_cast<int64_t>(i), 0.9 * l2, 0.9 * r2);
        }
    }
    for (int d = 0; d < 260; ++d) {
        // Drops start anywhere in [0, n). Those near the end wrap onto the start through the
        // circular track.
        const auto at = static_cast<int64_t>((rnd() + 1) / 2 * static_cast<double>(n));
        // Each drop gets a frequency of 1800 to 4600 Hz, a pan within ±0.8 and a gain of 0.05 to
        // 0.15.
        const double f = 1800 + 1400 * (rnd() + 1), pan = rnd() * 0.8, g = 0.05 + 0.05 * (rnd() + 1);
        // Each drop lasts kRate / 40 = 551 frames (about 25 ms) and decays at e^-180x.
        for (int64_t i = 0; i < kRate / 40; ++i) {
            const double x = static_cast<double>(i) / kRate;
            const double v = g * std::sin(kTwoPi * f * x) * std::exp(-x * 180);
            t.Add(at + i, v * (1 - pan), v * (1 + pan));
        }
    }
    return t;
}

Track Bell() {
    Track t(3.0, false);
    // Each row is {frequency ratio, amplitude, decay per second} over 659.3 Hz. The ratios are not
    // whole multiples of the base, and the higher partials die faster.
    const double partials[][3] = {{1.0, 0.5, 1.1}, {2.76, 0.25, 1.9}, {5.40, 0.12, 3.2}, {8.93, 0.06, 5.0}, {0.5, 0.2, 0.8}};
    for (int64_t i = 0; i < static_cast<int64_t>(t.Frames()); ++i) {
        const double x = static_cast<double>(i) / kRate;
        double v = 0;
        for (const auto& p : partials) v += p[1] * std::sin(kTwoPi * 659.3 * p[0] * x) * std::exp(-x * p[2]);
        v *= std::min(1.0, x / 0.002);
        t.Add(i, v, v);
    }
    return t;
}

Track Knock() {
    Track t(0.8, false);
    // Two hits sound 0.22 s apart, each lasting kRate / 5 = 4410 frames (0.2 s).
    for (double at : {0.0, 0.22}) {
        for (int64_t i = 0; i < kRate / 5; ++i) {
            const double x = static_cast<double>(i) / kRate;
            // The phase (140 - 200x)x gives an instantaneous frequency of 140 - 400x, a thud
            // falling from 140 Hz to 60 Hz over the hit. A 900 Hz click fades four times faster on
            // top of it.
            const double v = 0.8 * std::sin(kTwoPi * (140 - 200 * x) * x) * std::exp(-x * 30) +
                             0.2 * std::sin(kTwoPi * 900 * x) * std::exp(-x * 120);
            t.Add(static_cast<int64_t>(at * kRate) + i, v, v);
        }
    }
    return t;
}

// A short tone gliding from one note to another: the system sounds.
Track Blip(double from, double to, double seconds, double gain) {
    Track t(seconds + 0.05, false);
    double phase = 0;
    for (int64_t i = 0; i < static_cast<int64_t>(t.Frames()); ++i) {
        const double x = static_cast<double>(i) / kRate;
        // The glide interpolates in note numbers. From 79 to 72 over 0.12 s, x = 0.06 s is note
        // 75.5, and after `seconds` the pitch holds at `to`.
        const double f = Midi(from + (to - from) * std::min(1.0, x / seconds));
        // Accumulating phase, rather than using sin(2πfx), keeps the wave continuous while f
        // changes.
        phase += kTwoPi * f / kRate;
        // The tone has fallen to e^-4 of full level at x = seconds, and the extra 0.05 s holds
        // what is left.
        const double env = std::min(1.0, x / 0.003) * std::exp(-x * 4 / seconds);
        const double v = gain * env * (std::sin(phase) + 0.2 * std::sin(2 * phase));
        t.Add(i, v, v);
    }
    return t;
}

bool Save(const Track& t, const std::string& path, int32_t serial, double peak) {
    // The 1e-9 floor keeps the division finite for a silent track.
    float most = 1e-9f;
    for (float v : t.s) most = std::max(most, std::fabs(v));
    // Normalises so the loudest sample becomes peak * 32767. For example, 0.89 makes it 29163.
    const double scale = peak * 32767.0 / most;
    std::vector<int16_t> pcm(t.s.size());
    for (size_t i = 0; i < t.s.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(t.s[i] * scale));
    oggenc::Options o;
    o.channels = 2;
    o.rate = kRate;
    o.quality = 0.0f;
    o.serial = serial;
    std::vector<uint8_t> bytes;
    // Encode is given the frame count; the pcm holds twice that many interleaved samples.
    if (!oggenc::Encode(pcm.data(), static_cast<int64_t>(t.Frames()), o, bytes)) return false;
    // The directories are not created here, so a missing BGM or SE folder makes fopen fail and
    // Save return false.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write. Success needs the encode, the open, the full write and
    // the close all to succeed.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pk_demo_sounds GAME_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // M01, the title's music: C major, unhurried.
    const Piece m01{84,
                    {{48, 60, 64, 67}, {45, 57, 60, 64}, {41, 57, 60, 65}, {43, 55, 59, 62},
                     {48, 60, 64, 67}, {45, 57, 60, 64}, {50, 57, 62, 65}, {43, 55, 59, 62}},
                    {{76, 79, 84, -1, 83, 79, 76, 79}, {81, -1, 84, 83, 81, -1, 76, -1},
                     {77, 81, 84, -1, 86, 84, 81, 77}, {79, -1, 83, 86, -1, 83, 79, -1},
                     {84, -1, 83, 79, 76, -1, 79, 81}, {84, -1, 81, -1, 76, 81, 84, 88},
                     {86, -1, 84, 81, 77, -1, 81, -1}, {79, -1, 83, -1, 86, -1, -1, -1}}};
    // M02, for the rain: A minor, slower.
    const Piece m02{72,
                    {{45, 57, 60, 64}, {41, 57, 60, 65}, {48, 55, 60, 64}, {43, 55, 59, 62},
                     {50, 57, 62, 65}, {45, 57, 60, 64}, {40, 56, 59, 64}, {40, 56, 59, 64}},
                    {{69, -1, 72, -1, 76, -1, 74, 72}, {69, -1, -1, -1, 65, -1, 69, 72},
                     {67, -1, 76, -1, 74, 72, -1, -1}, {71, -1, 74, -1, 79, -1, 77, 74},
                     {77, -1, 76, 74, 69, -1, 74, -1}, {72, -1, 71, 69, 64, -1, 69, 71},
                     {68, -1, 71, -1, 76, -1, 74, -1}, {71, -1, -1, -1, 68, -1, -1, -1}}};
    // `&=` carries on after a failure, so every file is attempted. The exit code is 1 if any
    // failed and 2 for wrong arguments.
    bool ok = true;
    ok &= Save(Compose(m01), dir + "/BGM/M01.OGG", 0x4D303100, 0.89);
    ok &= Save(Compose(m02), dir + "/BGM/M02.OGG", 0x4D303200, 0.89);
    ok &= Save(Rain(6.0), dir + "/SE/AMB_RAIN.OGG", 0x414D4200, 0.7);
    ok &= Save(Bell(), dir + "/SE/SE_BELL.OGG", 0x53450100, 0.85);
    ok &= Save(Knock(), dir + "/SE/SE_KNOCK.OGG", 0x53450200, 0.85);
    ok &= Save(Blip(79, 72, 0.12, 0.5), dir + "/SE/SYS_CANCEL.OGG", 0x53590100, 0.6);
    ok &= Save(Blip(76, 84, 0.10, 0.5), dir + "/SE/SYS_DECIDE.OGG", 0x53590200, 0.6);
    ok &= Save(Blip(88, 88, 0.03, 0.3), dir + "/SE/SYS_FOCUS.OGG", 0x53590300, 0.4);
    return ok ? 0 : 1;
}
