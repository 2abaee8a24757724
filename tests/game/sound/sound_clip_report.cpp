// sound_clip_report: synthesises the game's clips, prints a table of their
// numbers and, given a folder (RINGRISE_WAV_DIR or the first argument),
// writes each clip there as a 16-bit mono WAV file to listen to.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "clip_analysis.h"
#include "game/scene/sound_clips.h"
#include "runtime/audio/synth.h"

namespace {

// Builds the clips in memory, measures each for the table and then, if a folder was named, saves
// them one by one through writeWav. The two put functions write header fields and samples lowest
// byte first, as WAV requires, whatever the byte order of the machine: 0x12345678 goes out as 78
// 56 34 12. The table is printed before the folder is touched, so the numbers are there even when
// saving fails and the exit code is 1.
void putU32(std::ofstream& out, uint32_t v) {
  const char bytes[] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                        char((v >> 24) & 0xff)};
  out.write(bytes, 4);
}

void putU16(std::ofstream& out, uint16_t v) {
  const char bytes[] = {char(v & 0xff), char((v >> 8) & 0xff)};
  out.write(bytes, 2);
}

bool writeWav(const std::filesystem::path& path, const rt::AudioClip& clip) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const uint32_t rate = rt::AudioClip::kSampleRate;
  const uint32_t dataBytes = uint32_t(clip.sampleCount() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk
  // with its header and 8 for the data chunk's header make 36.
  putU32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  putU32(out, 16);        // format chunk size
  putU16(out, 1);         // PCM
  putU16(out, 1);         // mono
  putU32(out, rate);
  putU32(out, rate * 2);  // bytes per second
  putU16(out, 2);         // bytes per frame
  putU16(out, 16);        // bits per sample
  out.write("data", 4);
  putU32(out, dataBytes);
  for (float s : clip.samples()) {
    // The clamp comes before the scaling because a sample beyond 1 would not fit in 16 bits. 0.5
    // gives 16383.5, which rounds away from zero to 16384.
    long v = std::lround(double(std::fmax(-1.0f, std::fmin(1.0f, s))) * 32767.0);
    // A sample of -1 is -32767 here, which becomes 0x8001 and is written as the bytes 01 80.
    putU16(out, uint16_t(int16_t(v)));
  }
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  // The argument wins over the environment variable; with neither, the folder stays empty and the
  // run ends after the table.
  if (argc > 1)
    folder = argv[1];
  else if (const char* env = std::getenv("RINGRISE_WAV_DIR"))
    folder = env;

  game::SoundClips clips = game::makeSoundClips();

  std::printf("%-17s %8s %6s %6s %9s %10s %9s\n", "clip", "seconds", "peak", "rms", "loudness",
              "strongest", "crossing");
  for (const rt::ClipPtr& clip : game::allSoundClips(clips)) {
    auto s = clip->samples();
    std::printf("%-17s %8.3f %6.3f %6.3f %9.3f %7.0f Hz %6.0f Hz\n", clip->name().c_str(),
                clip->lengthSeconds(), double(rt::synth::peak(s)), double(rt::synth::rms(s)),
                double(game::clip_loudness(s)), game::test::dominant_hz(s),
                game::test::zero_crossing_hz(s));
  }

  if (folder.empty()) {
    std::printf("(set RINGRISE_WAV_DIR or pass a folder to write the clips as WAV files)\n");
    return 0;
  }
  std::error_code error;
  // The overload with an error code reports failure without throwing, and a folder that already
  // exists is no error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot create the folder '%s': %s\n", folder.c_str(),
                 error.message().c_str());
    return 1;
  }
  for (const rt::ClipPtr& clip : game::allSoundClips(clips)) {
    std::filesystem::path path = std::filesystem::path(folder) / (clip->name() + ".wav");
    // The first failure ends the run; clips written before it stay in the folder.
    if (!writeWav(path, *clip)) {
      std::fprintf(stderr, "cannot write '%s'; check that the folder is writable\n",
                   path.string().c_str());
      return 1;
    }
  }
  std::printf("wrote %zu WAV files to %s\n", game::allSoundClips(clips).size(), folder.c_str());
  return 0;
}
