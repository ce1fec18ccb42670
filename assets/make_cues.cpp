// Writes the bar's sound cues: short 16-bit PCM mono .wav files at 22050 Hz,
// each a distinct tone, chirp or click with soft edges so it never pops.
//
//   make_cues <folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 2 * std::numbers::pi;

using Samples = std::vector<double>; // -1 .. 1

// A tone whose frequency glides from `from` to `to` Hz over `seconds`,
// with `harmonic` of its octave mixed in for a brighter sound.
Samples glide(double seconds, double from, double to, double harmonic = 0.0) {
  const int count = static_cast<int>(seconds * kRate);
  Samples out(static_cast<std::size_t>(count));
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    phase += kTau * (from + (to - from) * t) / kRate;
    out[static_cast<std::size_t>(i)] = (std::sin(phase) + harmonic * std::sin(2 * phase)) / (1 + harmonic);
  }
  return out;
}

Samples silence(double seconds) {
  return Samples(static_cast<std::size_t>(seconds * kRate), 0.0);
}

// Fades in and out over `fadeSeconds` so the ends do not click.
Samples faded(Samples s, double fadeSeconds = 0.005) {
  const std::size_t fade = std::min(s.size() / 2, static_cast<std::size_t>(fadeSeconds * kRate));
  for (std::size_t i = 0; i < fade; ++i) {
    const double gain =
        0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / static_cast<double>(fade));
    s[i] *= gain;
    s[s.size() - 1 - i] *= gain;
  }
  return s;
}

// An exponential decay, for plucked and clicked sounds.
Samples decaying(Samples s, double halfLifeSeconds) {
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] *= std::exp2(-static_cast<double>(i) / (halfLifeSeconds * kRate));
  return s;
}

// Filtered noise from a fixed seed, so every build writes the same bytes.
Samples noise(double seconds, double smoothing) {
  Samples out(static_cast<std::size_t>(seconds * kRate));
  std::uint32_t state = 0x2545F491u;
  double low = 0;
  for (double& v : out) {
    state = state * 1664525u + 1013904223u;
    const double white = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2 - 1;
    low += (white - low) * smoothing;
    v = low;
  }
  return out;
}

Samples join(const std::vector<Samples>& parts) {
  Samples out;
  for (const Samples& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Samples scaled(Samples s, double gain) {
  for (double& v : s) v *= gain;
  return s;
}

void put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

bool writeWave(const std::string& path, const Samples& samples) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);        // format chunk size
  put16(out, 1);         // PCM
  put16(out, 1);         // mono
  put32(out, kRate);     // sample rate
  put32(out, kRate * 2); // bytes per second
  put16(out, 2);         // bytes per frame
  put16(out, 16);        // bits per sample
  out.write("data", 4);
  put32(out, dataBytes);
  for (double v : samples) {
    const long sample = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
    put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
  }
  return static_cast<bool>(out);
}

struct Cue {
  const char* name;
  std::function<Samples()> make;
};

const std::vector<Cue>& cues() {
  static const std::vector<Cue> all = {
      // A rising major arpeggio to greet the user.
      {"welcome",
       [] {
         return scaled(join({faded(decaying(glide(0.12, 523.25, 523.25, 0.3), 0.08)),
                             faded(decaying(glide(0.12, 659.25, 659.25, 0.3), 0.08)),
                             faded(decaying(glide(0.16, 783.99, 783.99, 0.3), 0.10))}),
                       0.6);
       }},
      // A soft falling sweep as the window rolls.
      {"shade", [] { return scaled(faded(glide(0.22, 900, 320), 0.03), 0.45); }},
      // Short, bright ticks: the press lower than the release.
      {"clickdown", [] { return scaled(faded(decaying(glide(0.04, 1800, 1500), 0.008), 0.002), 0.7); }},
      {"clickup", [] { return scaled(faded(decaying(glide(0.04, 2400, 2600), 0.008), 0.002), 0.6); }},
      // A plain electronic bleep.
      {"bleep", [] { return scaled(faded(glide(0.15, 1000, 1000, 0.4), 0.01), 0.45); }},
      // A dry ratchet of noise.
      {"scroll", [] { return scaled(faded(decaying(noise(0.06, 0.35), 0.015), 0.003), 0.8); }},
      // An upward chirp as the panel slides out.
      {"optionopen", [] { return scaled(faded(glide(0.18, 420, 1250, 0.2), 0.02), 0.5); }},
      // Two low falling tones: something cannot be done.
      {"nogood",
       [] {
         return scaled(join({faded(glide(0.11, 330, 300, 0.5), 0.01), silence(0.03),
                             faded(glide(0.14, 250, 200, 0.5), 0.01)}),
                       0.5);
       }},
      // Two quick high blips: here it is.
      {"here",
       [] {
         return scaled(join({faded(glide(0.045, 1568, 1568), 0.005), silence(0.03),
                             faded(glide(0.045, 2093, 2093), 0.005)}),
                       0.5);
       }},
  };
  return all;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_cues <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const Cue& cue : cues()) {
    const std::string path = folder + "/" + cue.name + ".wav";
    if (!writeWave(path, cue.make())) {
      std::fprintf(stderr, "make_cues: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
