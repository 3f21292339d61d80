// The BGM, SE and voice lists read from definition files written by the test.
#include "define/sound_lists.h"

#include "core/config.h"
#include "audio/audio_fixture.h"

namespace vq::test {
namespace {

class SoundListTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    ReleaseSoundLists();
    savedBgmVolume_ = settings.bgmVolume;
    settings.bgmVolume = 1.0;
  }
  void TearDown() override {
    ReleaseSoundLists();
    settings.bgmVolume = savedBgmVolume_;
    AudioTest::TearDown();
  }
  // A ramp sound (see RampIndex) under data/<folder>/.
  void Sound(const std::string& folder, const std::string& name, int frames) {
    Write("data/" + folder + "/" + name, MakeWav(1, 44100, 16, RampSamples(frames)));
  }
  void List(const std::string& name, const std::string& text) { Write("data/define/" + name, text); }

  double savedBgmVolume_ = 0.4;
};

// Each entry's text after the file name picks its play type. A bare name or "0,0" plays once, any
// other pair loops. "0,00" loops because the texts are compared, not their numbers. Entry 4 names
// a file that is never written, so its handle stays -1 and the log names it.
TEST_F(SoundListTest, BgmEntriesChooseOnceOrLoopByTheirPositionTexts) {
  // Each sound is 1000 frames long, so pulling 1001 frames runs one past the end.
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) Sound("bgm", name, 1000);
  List("bgmlist.txt",
       "[bgm]\nbgm_total = 5\nbgm_0 = a.wav\nbgm_1 = b.wav,0,0\nbgm_2 = c.wav,100,300\nbgm_3 = d.wav,0,00\n"
       "bgm_4 = missing.wav,1,2\n");
  // Opens every file at once, unlike the OnFirstPlay mode in the next test.
  LoadBGMList();
  const auto& list = BGMList();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].playType, DX_PLAYTYPE_BACK) << "a file alone plays once";
  EXPECT_EQ(list[1].playType, DX_PLAYTYPE_BACK) << "\"0, 0\" plays once";
  EXPECT_EQ(list[2].playType, DX_PLAYTYPE_LOOP);
  EXPECT_EQ(list[3].playType, DX_PLAYTYPE_LOOP) << "\"0\" and \"00\" are different texts";
  EXPECT_EQ(list[4].handle, -1);
  EXPECT_NE(log_.find("missing.wav"), std::string::npos);
  EXPECT_EQ(GetCreateSoundDataType(), DX_SOUNDDATATYPE_MEMNOPRESS) << "effects loaded later decode into memory";

  // The loop entry plays to frame 300, then from 100.
  PlayBGM(2);
  // The output holds two floats per frame, so frame n is read at index 2 * n.
  std::vector<float> out = Pull(600);
  EXPECT_EQ(RampIndex(out[2 * 299]), 299);
  // The loop is 200 frames long. Frame 300 jumps back to 100, and frame 500 reaches the loop end
  // again, so it also reads 100.
  EXPECT_EQ(RampIndex(out[2 * 300]), 100);
  EXPECT_EQ(RampIndex(out[2 * 500]), 100);
  // A once entry ends.
  PlayBGM(1);
  // Pulling one frame more than the 1000-frame sound lets the once entry run out, and
  // CheckSoundMem then reports 0.
  Pull(1001);
  EXPECT_EQ(CheckSoundMem(list[1].handle), 0);
  // "0, 00": loops over the whole sound.
  PlayBGM(3);
  out = Pull(1001);
  // With the loop spanning the whole sound, frame 1000 wraps to frame 0. CheckSoundMem still
  // reports 1 because the sound keeps playing.
  EXPECT_EQ(RampIndex(out[2 * 1000]), 0);
  EXPECT_EQ(CheckSoundMem(list[3].handle), 1);
}

// Start-up lists the music without opening a file; each piece is opened, with its loop,
// when it is first played or resumed, and only then is a missing file reported.
TEST_F(SoundListTest, BgmOpenedOnFirstPlayPlaysAsIfOpenedAtOnce) {
  Sound("bgm", "a.wav", 1000);
  Sound("bgm", "c.wav", 1000);
  List("bgmlist.txt", "[bgm]\nbgm_total = 3\nbgm_0 = a.wav,0,0\nbgm_1 = c.wav,100,300\nbgm_2 = missing.wav,1,2\n");
  // OnFirstPlay only records the entries. Each handle stays -1 until PlayBGM or ResumeBGM opens
  // that piece.
  LoadBGMList(bgmOpening::OnFirstPlay);
  const auto& list = BGMList();
  ASSERT_EQ(list.size(), 3u);
  for (const definedBGM& entry : list) EXPECT_EQ(entry.handle, -1) << "nothing opened yet";
  EXPECT_EQ(GetCreateSoundDataType(), DX_SOUNDDATATYPE_MEMNOPRESS) << "as after opening every piece";
  // Nothing has tried to open missing.wav yet, so the log does not name it.
  EXPECT_EQ(log_.find("missing.wav"), std::string::npos);

  PlayBGM(1);
  // Only the requested piece is opened; entry 0 is left closed.
  EXPECT_NE(list[1].handle, -1);
  EXPECT_EQ(list[0].handle, -1);
  EXPECT_EQ(list[1].playType, DX_PLAYTYPE_LOOP);
  EXPECT_EQ(GetCreateSoundDataType(), DX_SOUNDDATATYPE_MEMNOPRESS) << "effects loaded later still decode into memory";
  std::vector<float> out = Pull(600);
  EXPECT_EQ(RampIndex(out[2 * 299]), 299);
  EXPECT_EQ(RampIndex(out[2 * 300]), 100) << "the loop points were applied";
  // The same handle after a stop and a second play shows the piece is not opened again.
  const int opened = list[1].handle;
  StopBGM();
  PlayBGM(1);
  EXPECT_EQ(list[1].handle, opened) << "opened once";

  // ResumeBGM opens a closed piece just as PlayBGM does, and it also becomes the current piece.
  ResumeBGM(0);
  EXPECT_NE(list[0].handle, -1);
  EXPECT_EQ(list[0].playType, DX_PLAYTYPE_BACK);
  EXPECT_EQ(GetCurrentBGMIndex(), 0);

  PlayBGM(2);
  // A failed open leaves the handle at -1, so the next request tries again.
  EXPECT_EQ(list[2].handle, -1);
  EXPECT_NE(log_.find("missing.wav"), std::string::npos) << "reported when first asked for";
}

// Asking again for the piece already playing neither restarts it nor applies a level stored since
// it started.
TEST_F(SoundListTest, PlayBgmOfThePlayingPieceChangesNothing) {
  Sound("bgm", "a.wav", 2000);
  Sound("bgm", "b.wav", 2000);
  List("bgmlist.txt", "[bgm]\nbgm_total = 2\nbgm_0 = a.wav,0,1500\nbgm_1 = b.wav,0,1500\n");
  LoadBGMList();
  PlayBGM(1);
  Pull(700);
  // SetBGMLevel only stores the level; the playing sound keeps its volume until ApplyBGMVolume or
  // a new piece.
  SetBGMLevel(10);
  PlayBGM(1);
  const std::vector<float> out = Pull(1);
  // 700 frames were pulled, so the next frame is 700. The loop end of 1500 is not yet reached.
  EXPECT_EQ(RampIndex(out[0]), 700) << "no restart and the volume is still full";
  EXPECT_EQ(GetCurrentBGMIndex(), 1);
}

TEST_F(SoundListTest, ANewPieceStopsTheOldOneAndStartsAtTheScaledLevel) {
  Sound("bgm", "a.wav", 2000);
  // Every sample is 20000, so the output value measures the gain directly.
  Write("data/bgm/dc.wav", MakeWav(1, 44100, 16, std::vector<std::int16_t>(2000, 20000)));
  List("bgmlist.txt", "[bgm]\nbgm_total = 2\nbgm_0 = a.wav,0,1500\nbgm_1 = dc.wav,0,1500\n");
  LoadBGMList();
  PlayBGM(0);
  Pull(500);
  settings.bgmVolume = 0.5;
  // The stored level is scaled by bgmVolume: 255 x 0.5 = 127.5, and 127 is used.
  SetBGMLevel(255);
  EXPECT_EQ(CurrentBGMVolume(), 127) << "trunc(255 x 0.5)";
  PlayBGM(1);
  EXPECT_EQ(CheckSoundMem(BGMList()[0].handle), 0);
  EXPECT_EQ(GetCurrentBGMIndex(), 1);
  EXPECT_EQ(GetCurrentBGMHandle(), BGMList()[1].handle);
  const std::vector<float> out = Pull(1);
  // 20000 / 32768 turns the 16-bit sample into the float range before the gain is applied.
  EXPECT_NEAR(out[0], 20000 / 32768.0f * SoundVolumeToGain(127), 1e-6) << "only the new piece, from its top";

  // A fade: lower the level and apply it to the piece playing.
  SetBGMLevel(100);
  ApplyBGMVolume();
  EXPECT_NEAR(Pull(1)[0], 20000 / 32768.0f * SoundVolumeToGain(50), 1e-6);

  // Stopping twice is harmless; the second stop changes nothing.
  StopBGM();
  EXPECT_EQ(GetCurrentBGMIndex(), -1);
  EXPECT_EQ(CheckSoundMem(BGMList()[1].handle), 0);
  StopBGM();
  EXPECT_EQ(GetCurrentBGMHandle(), -1);
  EXPECT_EQ(Pull(1)[0], 0.0f);
  // After a stop the same piece starts again from the top.
  PlayBGM(0);
  // Dividing by the gain of 50 recovers the ramp value. This shows the level stays set through
  // StopBGM, and the piece restarts at frame 0.
  EXPECT_EQ(RampIndex(Pull(1)[0] / SoundVolumeToGain(50)), 0);
}

// se_total sets the number of slots. Slot 3 is never defined, slot 2 names a missing file, and 4
// and -1 lie outside the four slots; all of these give -1.
TEST_F(SoundListTest, SeListHoldsOneHandlePerNumber) {
  Sound("se", "hit.wav", 100);
  Sound("se", "jump.wav", 100);
  List("selist.txt", "[se]\nse_total = 4\nse_0 = hit.wav\nse_1 = jump.wav, ignored text\nse_2 = gone.wav\n");
  LoadSEList();
  ASSERT_EQ(SECount(), 4);
  EXPECT_NE(GetSEHandle(0), -1);
  EXPECT_NE(GetSEHandle(1), -1) << "text after a comma is ignored";
  EXPECT_EQ(GetSEHandle(2), -1);
  EXPECT_EQ(GetSEHandle(3), -1);
  EXPECT_EQ(GetSEHandle(4), -1);
  EXPECT_EQ(GetSEHandle(-1), -1);
  const int old1 = GetSEHandle(1);
  // Reloading replaces the registry and frees the old sounds.
  List("selist.txt", "[se]\nse_total = 1\nse_0 = jump.wav\n");
  LoadSEList();
  EXPECT_EQ(SECount(), 1);
  EXPECT_NE(GetSEHandle(0), -1);
  EXPECT_EQ(GetSEHandle(1), -1);
  // The old sound must be freed, unless its handle number was handed again to the new slot 0.
  EXPECT_TRUE(CheckSoundMem(old1) == -1 || old1 == GetSEHandle(0)) << "slot reused or freed";
}

// The common section defines voices 0 to 19. Stage 2 adds 20 to 24 and redefines 3, and stage 3
// redefines only 0.
TEST_F(SoundListTest, StageVoicesGoOverCommonOnesAndLeaveWithTheStage) {
  std::string common = "[voice_common]\nvoice_total = 20\n";
  for (int i = 0; i < 20; ++i) {
    Sound("voice", "c" + std::to_string(i) + ".wav", 50);
    common += "voice_" + std::to_string(i) + " = c" + std::to_string(i) + ".wav\n";
  }
  std::string stage2 = "[voice_2]\nvoice_total = 25\nvoice_3 = s3.wav\n";
  for (int i = 20; i < 25; ++i) {
    Sound("voice", "s" + std::to_string(i) + ".wav", 50);
    stage2 += "voice_" + std::to_string(i) + " = s" + std::to_string(i) + ".wav\n";
  }
  Sound("voice", "s3.wav", 50);
  List("voicelist.txt", common + stage2 + "[voice_3]\nvoice_total = 1\nvoice_0 = c0.wav\n");
  // -1 loads the common section alone.
  LoadVoices(-1);
  ASSERT_EQ(VoiceRegistry().size(), 20u);
  const int common5 = FindVoice(5)->handle;
  LoadVoices(2);
  // 20 common voices, with 3 replaced in place, plus the 5 stage voices gives 25 entries.
  EXPECT_EQ(VoiceRegistry().size(), 25u);
  for (int i = 20; i < 25; ++i) {
    ASSERT_NE(FindVoice(i), nullptr) << i;
    EXPECT_FALSE(FindVoice(i)->common) << i;
  }
  EXPECT_TRUE(FindVoice(5)->common) << "the stage section leaves common numbers free";
  EXPECT_EQ(FindVoice(5)->handle, common5);
  EXPECT_FALSE(FindVoice(3)->common) << "a stage entry on a common number replaces it";
  EXPECT_EQ(FindVoice(25), nullptr);

  LoadVoices(3);
  EXPECT_EQ(FindVoice(22), nullptr) << "stage 2's voices leave with stage 2";
  EXPECT_EQ(FindVoice(3), nullptr) << "the replaced common voice does not come back";
  // Stage 3's entry 0 points at c0.wav but counts as a stage voice, while voice 1 remains common.
  EXPECT_FALSE(FindVoice(0)->common);
  EXPECT_TRUE(FindVoice(1)->common);
  EXPECT_NE(CheckSoundMem(FindVoice(0)->handle), -1);
}

// One list file and the count its total key is given.
struct listLimitCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  int count;
  std::size_t loaded;  // entries after loading (each list defines only entry 0)
};

// Runs the same limit check on the BGM, SE and voice lists, picked by the case's file name.
class SoundListLimitTest : public SoundListTest, public ::testing::WithParamInterface<listLimitCase> {
 protected:
  // BGM and SE return their slot counts. The voice registry returns only voices actually defined,
  // so VoiceAtLimit expects 1.
  std::size_t Load() {
    const std::string& file = GetParam().file;
    if (file == "bgmlist.txt") {
      LoadBGMList();
      return BGMList().size();
    }
    if (file == "selist.txt") {
      LoadSEList();
      return SEList().size();
    }
    LoadVoices(-1);
    return VoiceRegistry().size();
  }
};

// A count of 100000000 once took most of an hour and 816 MB; past the limit the list is
// refused whole and the log says which file and key.
TEST_P(SoundListLimitTest, ACountPastTheLimitLeavesTheListEmpty) {
  const listLimitCase& c = GetParam();
  // The text before '_' in the key ("bgm", "se", "voice") is both the sound folder and the entry
  // prefix.
  const std::string prefix = std::string(c.key).substr(0, std::string(c.key).find('_'));
  Sound(prefix == "bgm" ? "bgm" : prefix, "one.wav", 10);
  List(c.file, "[" + std::string(c.section) + "]\n" + c.key + " = " + std::to_string(c.count) + "\n" + prefix +
                   "_0 = one.wav\n");
  EXPECT_EQ(Load(), c.loaded);
  // An expected size of 0 marks a case whose count must be refused.
  const bool refused = c.loaded == 0;
  EXPECT_EQ(log_.find("past the limit") != std::string::npos, refused) << log_;
  if (refused) {
    EXPECT_NE(log_.find(c.file), std::string::npos) << log_;
    EXPECT_NE(log_.find(c.key), std::string::npos) << log_;
  }
}

// Each case is named after its name field, so a failure shows, say,
// "Lists/SoundListLimitTest.BgmPast/...".
INSTANTIATE_TEST_SUITE_P(
    Lists, SoundListLimitTest,
    ::testing::Values(listLimitCase{"BgmAtLimit", "bgmlist.txt", "bgm", "bgm_total", kMaxBGMList, kMaxBGMList},
                      listLimitCase{"BgmPast", "bgmlist.txt", "bgm", "bgm_total", kMaxBGMList + 1, 0},
                      listLimitCase{"BgmHuge", "bgmlist.txt", "bgm", "bgm_total", 100000000, 0},
                      listLimitCase{"SeAtLimit", "selist.txt", "se", "se_total", kMaxSEList, kMaxSEList},
                      listLimitCase{"SePast", "selist.txt", "se", "se_total", kMaxSEList + 1, 0},
                      listLimitCase{"VoiceAtLimit", "voicelist.txt", "voice_common", "voice_total", kMaxVoiceList, 1},
                      listLimitCase{"VoicePast", "voicelist.txt", "voice_common", "voice_total", kMaxVoiceList + 1, 0},
                      listLimitCase{"VoiceHuge", "voicelist.txt", "voice_common", "voice_total", 100000000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// No list file is written here. Loading gives empty registries, and stopping or applying a volume
// with nothing playing must still leave the index at -1.
TEST_F(SoundListTest, MissingListsGiveEmptyRegistries) {
  LoadBGMList();
  LoadSEList();
  LoadVoices(-1);
  EXPECT_TRUE(BGMList().empty());
  EXPECT_EQ(SECount(), 0);
  EXPECT_TRUE(VoiceRegistry().empty());
  StopBGM();
  ApplyBGMVolume();
  EXPECT_EQ(GetCurrentBGMIndex(), -1);
}

}  // namespace
}  // namespace vq::test
