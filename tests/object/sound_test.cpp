// Sounds and voices of motions: positional volume, looping duplicates, voice chances.
#include "platform/sound.h"

#include "object_fixture.h"

namespace vq::test {
namespace {

struct volumeRow {
  float distance;
  float volume;
  bool audible;
};

TEST(PositionalVolumeTest, FullInsideTheRadiusThenFading) {
  // Volume 200, factor 0.5, radius 100, fade 150.
  const volumeRow rows[] = {{0, 100, true},  {100, 100, true}, {175, 50, true}, {249, 100.0f / 150.0f, true},
                            {250, 0, false}, {300, 0, false}};
  for (const volumeRow& r : rows) {
    bool audible = true;
    EXPECT_FLOAT_EQ(PositionalVolume(200, 0.5f, 100, 150, r.distance, &audible), r.volume) << r.distance;
    EXPECT_EQ(audible, r.audible) << r.distance;
  }
}

std::string Wav(int samples) {
  std::string w = "RIFF____WAVEfmt ";
  auto put = [&](int v, int bytes) {
    for (int i = 0; i < bytes; ++i) w.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
  w += "data";
  put(samples * 2, 4);
  for (int i = 0; i < samples; ++i) put((i % 50) * 300, 2);
  const int riff = static_cast<int>(w.size()) - 8;
  for (int i = 0; i < 4; ++i) w[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xff);
  return w;
}

class SoundTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    WriteData("data/define/selist.txt", "[se]\nse_total = 1\nse_0 = hum.wav\n");
    WriteData("data/se/hum.wav", Wav(22050));
    WriteData("data/define/voicelist.txt", "[voice_common]\nvoice_total = 2\nvoice_0 = a.wav\nvoice_1 = b.wav\n");
    WriteData("data/voice/a.wav", Wav(22050));
    WriteData("data/voice/b.wav", Wav(22050));
  }
};

TEST_F(SoundTest, VoiceSkipChanceZeroAlwaysPlaysAndHundredNever) {
  Define("always", Srb("", {"loopstate = 1\nanime_interval = 1\nanime_total = 1\n"
                            "playvoice = 1,255,0,0,0,-1,0,0,0,0,0,0,0,0\n"}));
  Define("never", Srb("", {"loopstate = 1\nanime_interval = 1\nanime_total = 1\n"
                           "playvoice = 1,255,100,0,1,-1,0,0,0,0,0,0,0,0\n"}));
  LoadCommon();
  const int a = Preset("always").motions[0].voices[0];
  const int b = Preset("never").motions[0].voices[0];
  ASSERT_NE(a, b);
  Spawn("always", 0, 0);
  Spawn("never", 0, 0);
  int plays = 0;
  for (int i = 0; i < 40; ++i) {
    StopSoundMem(a);
    Frame();
    plays += CheckSoundMem(a) == 1;
    EXPECT_NE(CheckSoundMem(b), 1);
  }
  // With one cell of one frame the first run takes two updates and every loop one, so
  // the voice frame comes on every update but the second.
  EXPECT_EQ(plays, 39);
}

TEST_F(SoundTest, LoopingSoundsAreOwnDuplicatesDeletedWithTheMotion) {
  Define("engine", Srb("", {"loopstate = 1\nanime_interval = 50\nanime_total = 1\nplaysound_total = 1\n"
                            "playsound_0 = 0,255,0,1,1,100,150\n",
                            "loopstate = 1\nanime_interval = 50\nanime_total = 1\n"}));
  LoadCommon();
  CObject* o = Spawn("engine", 300, 0);  // beyond radius + fade: started silent
  Frame();
  ASSERT_EQ(o->loopingSounds.size(), 1u);
  const int loop = o->loopingSounds[0].handle;
  EXPECT_NE(loop, Preset("engine").motions[0].sounds[0].handle);
  EXPECT_EQ(CheckSoundMem(loop), 1);
  ASSERT_TRUE(ChangeMotion(*o, 1));
  EXPECT_TRUE(o->loopingSounds.empty());
  EXPECT_EQ(CheckSoundMem(loop), -1);
}

// A motion that loops fires its frame 0 again on every loop; a looping sound it has
// already started keeps playing instead of starting another copy each loop (one-shot
// sounds still play again, as the events of a loop repeat).
TEST_F(SoundTest, LoopingSoundIsStartedOncePerRunOfTheMotion) {
  Define("engine", Srb("", {"loopstate = 1\nanime_interval = 2\nanime_total = 2\nplaysound_total = 2\n"
                            "playsound_0 = 0,255,0,1,0,0,0\nplaysound_1 = 0,200,0,0,0,0,0\n",
                            "loopstate = 1\nanime_interval = 50\nanime_total = 1\n"}));
  LoadCommon();
  const int once = Preset("engine").motions[0].sounds[1].handle;
  CObject* o = Spawn("engine", 0, 0);
  Frame();
  ASSERT_EQ(o->loopingSounds.size(), 1u);
  const int loop = o->loopingSounds[0].handle;
  int onceStarts = CheckSoundMem(once) == 1;
  for (int i = 0; i < 40; ++i) {  // about ten loops
    StopSoundMem(once);
    Frame();
    onceStarts += CheckSoundMem(once) == 1;
  }
  ASSERT_EQ(o->loopingSounds.size(), 1u);
  EXPECT_EQ(o->loopingSounds[0].handle, loop);
  EXPECT_EQ(CheckSoundMem(loop), 1);
  EXPECT_GE(onceStarts, 10) << "the one-shot sound of frame 0 plays on every loop";
  // A new run of the motion starts the looping sound afresh.
  ASSERT_TRUE(ChangeMotion(*o, 0));
  Frame();
  ASSERT_EQ(o->loopingSounds.size(), 1u);
  EXPECT_EQ(CheckSoundMem(o->loopingSounds[0].handle), 1);
}

}  // namespace
}  // namespace vq::test
