// The scenario interpreter: commands, waiting, the controls, skipping, music, the once
// rule, refusals of bad lines, and the game commands through a host double or no host.
#include <random>

#include "audio/audio_fixture.h"
#include "define/sound_lists.h"
#include "object/object_ref.h"
#include "scenario/scenario_fixture.h"

namespace vq::test {
namespace {

// One script run for one frame, and the state it should leave.
struct commandCase {
  // Each case runs its script for a single frame, and SCOPED_TRACE labels any failure with this
  // name.
  const char* name;
  const char* script;
  int result;  // of the first frame
  // Expected WaitFrames after that frame. In "wait 0 does not wait", wait,0 and m,after run, then
  // wait,5 sets 5 and stops the frame without a pause, so Waiting stays false.
  int waitFrames;
  bool waiting;
  // Index of the last message line shown, or -1 when no m line has run yet. line0 is checked only
  // when this is 0 or more.
  int lastLine;
  const char* line0;
  // Also checked the other way round against playClockRunning: the play clock runs exactly when
  // the script has handed the controls back.
  bool controlsOff;
  bool skip;
};

// Every case rewrites script 5 and uses a fresh manager. warnings_ is not cleared between cases,
// so the check after the loop counts over all of them.
TEST_F(ScenarioTest, CommandsOnTheFirstFrame) {
  const commandCase cases[] = {
      {"m splits at @, pause waits", "m,one@two\npause\nm,three\n", 0, 0, true, 1, "one", true, false},
      {"wait 0 does not wait", "wait,0\nm,after\nwait,5\nm,late\n", 0, 5, false, 0, "after", true, false},
      {"a negative wait does not wait", "wait,-3\nm,after\npause\n", 0, 0, true, 0, "after", true, false},
      {"end ends at once", "m,x\nend\nm,y\npause\n", 1, 0, false, 0, "x", false, false},
      {"the end of the file ends", "m,x\n", 1, 0, false, 0, "x", false, false},
      {"player_control_on hands the controls back", "player_control_on\npause\n", 0, 0, true, -1, "", false, false},
      {"player_control_off after on", "player_control_on\nplayer_control_off\npause\n", 0, 0, true, -1, "", true,
       false},
      {"skip_enable", "skip_enable,1\npause\n", 0, 0, true, -1, "", true, true},
      {"comments, blank lines and unknown words are passed over", "; note\n\n// note\nbogus,1\nm,z\npause\n", 0, 0,
       true, 0, "z", true, false},
      {"the next m replaces the message", "m,a@b@c\nm,d\npause\n", 0, 0, true, 0, "d", true, false},
  };
  // The "bogus" case is the only one whose script holds an unknown word. That is why exactly one
  // "unknown command" warning is expected once the loop is done.
  for (const commandCase& c : cases) {
    SCOPED_TRACE(c.name);
    Script(5, c.script);
    CScenarioManager manager;
    manager.CallScenario(5, false);
    CScenario* s = manager.Scenario();
    ASSERT_NE(s, nullptr);
    // CallScenario alone already opens the script, blocks the controls and stops the play clock,
    // before any line is carried out.
    EXPECT_TRUE(s->IsOpen());
    EXPECT_EQ(s->LastLineIndex(), -1) << "state before";
    EXPECT_TRUE(s->ControlsOff()) << "state before";
    EXPECT_FALSE(playClockRunning) << "an open script stops the play clock";
    const int result = Frame(manager);
    EXPECT_EQ(result, c.result);
    // A result of 1 means the script ended and the manager dropped it. The pointer s is then not
    // used again; only the manager and the play clock are checked.
    if (result == 1) {
      EXPECT_EQ(manager.Scenario(), nullptr) << "an ended script is dropped";
      EXPECT_TRUE(playClockRunning);
      continue;
    }
    EXPECT_EQ(s->WaitFrames(), c.waitFrames);
    EXPECT_EQ(s->Waiting(), c.waiting);
    EXPECT_EQ(s->LastLineIndex(), c.lastLine);
    if (c.lastLine >= 0) {
      EXPECT_EQ(s->TextLine(0), c.line0);
    }
    EXPECT_EQ(s->ControlsOff(), c.controlsOff);
    // controlsOff and the play clock are tied: player_control_on restarts the clock, and
    // player_control_off stops it again.
    EXPECT_EQ(playClockRunning, !c.controlsOff);
    EXPECT_EQ(s->SkipEnabled(), c.skip);
  }
  EXPECT_EQ(Warnings("bogus: unknown command"), 1) << WarningText();
  EXPECT_EQ(Warnings("note"), 0) << "comments are silent";
}

// Follows the button block through one script: blocked from the call, released by
// player_control_on, and every bit free after end.
TEST_F(ScenarioTest, ControlsAreBlockedWhileTheScriptHoldsThemAndReleasedAtTheEnd) {
  Script(7, "pause\nplayer_control_on\npause\nend\n");
  CScenarioManager manager;
  manager.CallScenario(7, false);
  // The indexes are the game's button bits: 1 is left and 12 is the pause button. Bit 8 is used by
  // no game button, so it stays unblocked.
  EXPECT_EQ(buttonBlocked[1], 1) << "left";
  EXPECT_EQ(buttonBlocked[12], 1) << "pause button";
  EXPECT_EQ(buttonBlocked[8], 0) << "a bit no game button uses";
  // Left is held while the script waits at its first pause. The blocked bit makes GetButton report
  // it as not pressed.
  EXPECT_EQ(Frame(manager, kLeftBit), 0);
  EXPECT_EQ(GetButton(1), 0) << "the player's movement, run before the next frame's script, sees left as up";
  // Attack was up in the previous frame, so this is a new press. It ends the first pause, runs
  // player_control_on and stops at the second pause, all in this one frame.
  EXPECT_EQ(Frame(manager, kAttackBit | kLeftBit), 0);  // advances; player_control_on; pause
  EXPECT_EQ(buttonBlocked[1], 0) << "controls handed back";
  EXPECT_TRUE(playClockRunning);
  // Attack was already down in the previous frame, so it is not a new press and the pause holds.
  EXPECT_EQ(Frame(manager, kAttackBit), 0) << "a held attack button does not advance";
  EXPECT_EQ(Frame(manager, 0), 0);
  // The release in the frame before makes this a new press. It ends the second pause, end runs,
  // and the frame reports 1.
  EXPECT_EQ(Frame(manager, kAttackBit), 1);
  // These are the bits blocked at the start (left and pause among them). All must be free once the
  // script has ended.
  for (int bit : {0, 1, 2, 3, 4, 5, 6, 7, 12}) EXPECT_EQ(buttonBlocked[bit], 0) << bit;
}

TEST_F(ScenarioTest, AttackAdvancesOnAPressAndAHeldJumpEveryThreeFrames) {
  std::string script;
  // Six pairs of m and pause, so every advance shows the next number.
  for (int i = 1; i <= 6; ++i) script += "m," + std::to_string(i) + "\npause\n";
  Script(8, script);
  CScenarioManager manager;
  manager.CallScenario(8, false);
  CScenario* s = manager.Scenario();
  // The first frame shows "1" and stops at the first pause.
  Frame(manager);
  EXPECT_EQ(s->TextLine(0), "1");
  // Attack was released during the previous frame, so this counts as a press.
  Frame(manager, kAttackBit);
  EXPECT_EQ(s->TextLine(0), "2") << "a new press advances";
  Frame(manager, kAttackBit);
  EXPECT_EQ(s->TextLine(0), "2") << "holding attack does not";

  // Jump held from here on: it advances on the first frame, then on every third one.
  std::vector<std::string> shown;
  // Jump is held for seven frames. It advances at frames 0, 3 and 6, so "3" shows three times,
  // then "4" three times, then "5".
  for (int f = 0; f < 7; ++f) {
    Frame(manager, kJumpBit);
    shown.push_back(s->TextLine(0));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "3", "3", "4", "4", "4", "5"}));
  // Just after the advance at frame 6, RepeatGuard reads 2. This matches the two held frames that
  // pass between one repeat and the next.
  EXPECT_EQ(s->RepeatGuard(), 2);
}

// Counts a wait's frames. The frame that runs wait,3 sets 3, the next three frames bring it to 0,
// and m,b runs on the fifth frame.
TEST_F(ScenarioTest, WaitCountsFramesThenGoesOn) {
  Script(9, "m,a\nwait,3\nm,b\npause\n");
  CScenarioManager manager;
  manager.CallScenario(9, false);
  CScenario* s = manager.Scenario();
  // This frame runs m,a and wait,3, then stops with 3 frames left.
  Frame(manager);
  EXPECT_EQ(s->WaitFrames(), 3);
  // A new attack press during the wait still leaves it running: this frame takes it to 2.
  Frame(manager, kAttackBit);  // buttons do not cut a wait short
  Frame(manager);
  Frame(manager);
  // After three frames the count is 0, but the frame that reached 0 did not yet run the next line.
  EXPECT_EQ(s->TextLine(0), "a");
  EXPECT_EQ(s->WaitFrames(), 0);
  // The fifth frame runs m,b and stops at the pause.
  Frame(manager);
  EXPECT_EQ(s->TextLine(0), "b");
}

// The once rule compares against LastOnceNumber. That number is set by a call with once, cleared
// to -1 by a call without it, and not changed by DropScenario.
TEST_F(ScenarioTest, OnceRule) {
  Script(12, "pause\n");
  Script(13, "pause\n");
  CScenarioManager manager;
  manager.CallScenario(12, true);
  CScenario* first = manager.Scenario();
  ASSERT_NE(first, nullptr);
  // One frame brings the first script to its pause, so keeping its place can be checked.
  Frame(manager);
  manager.CallScenario(12, true);
  EXPECT_EQ(manager.Scenario(), first) << "the script last started with once is not started again";
  EXPECT_TRUE(first->Waiting()) << "and keeps its place";
  // Script number 0 is refused at once: the running script and the last once-number both stay.
  manager.CallScenario(0, false);
  EXPECT_EQ(manager.Scenario(), first) << "number 0 starts nothing";
  EXPECT_EQ(manager.LastOnceNumber(), 12);
  // A call without once clears LastOnceNumber to -1, whatever number it starts.
  manager.CallScenario(13, false);
  EXPECT_EQ(manager.LastOnceNumber(), -1);
  EXPECT_EQ(manager.Scenario()->Number(), 13);
  manager.CallScenario(12, true);
  EXPECT_EQ(manager.Scenario()->Number(), 12) << "another script in between lets 12 start again";
  // After this drop no script runs, but the last once-number is still 12.
  manager.DropScenario();
  EXPECT_EQ(manager.Scenario(), nullptr);
  // With 12 still recorded, a once call for 12 starts nothing, even though no script is running.
  manager.CallScenario(12, true);
  EXPECT_EQ(manager.Scenario(), nullptr) << "dropping keeps the last once-number (a return after a death)";
  // Two calls for 13 without once: the second replaces the first with a new run of the same
  // script.
  manager.CallScenario(13, false);
  manager.CallScenario(13, false);
  EXPECT_EQ(manager.Scenario()->Number(), 13) << "without once the same number restarts";
}

// Replacing a running script must release the old block before the new one is set. Otherwise the
// new script's controls would come out freed.
TEST_F(ScenarioTest, ReplacingAScriptKeepsTheControlsOfTheNewOne) {
  Script(20, "pause\n");
  Script(21, "pause\n");
  CScenarioManager manager;
  manager.CallScenario(20, false);
  Frame(manager);
  manager.CallScenario(21, false);
  // Left stays blocked and the play clock stays stopped, since the new script 21 holds the
  // controls.
  EXPECT_EQ(buttonBlocked[1], 1) << "the old script's release comes before the new script's block";
  EXPECT_FALSE(playClockRunning);
}

// No 555.sce is written. The manager still keeps a script object, but it is not open and takes
// neither the controls nor the play clock.
TEST_F(ScenarioTest, AMissingScriptDoesNothingAndBlocksNothing) {
  CScenarioManager manager;
  manager.CallScenario(555, false);
  ASSERT_NE(manager.Scenario(), nullptr);
  EXPECT_FALSE(manager.Scenario()->IsOpen());
  EXPECT_EQ(buttonBlocked[1], 0);
  EXPECT_TRUE(playClockRunning);
  // Each frame of a script that could not open reports -1, not 0 or 1.
  EXPECT_EQ(Frame(manager), -1);
  EXPECT_EQ(Frame(manager), -1);
  EXPECT_NE(manager.Scenario(), nullptr) << "it stays until replaced";
  // Exactly one warning names the missing file, although the call was followed by two frames.
  EXPECT_EQ(Warnings("555.sce"), 1) << WarningText();
  // A manager that was never given a script also reports -1.
  CScenarioManager none;
  EXPECT_EQ(none.RunScenario(), -1);
}

// A skip jumps over lines without carrying them out, and stops only at the next skip_enable or at
// the end of the file.
TEST_F(ScenarioTest, SkippingJumpsToTheNextSkipEnableWithoutCarryingOutTheLines) {
  // The sound and the picture files exist, so an inactive picture or a -1 handle after the skip
  // comes from the skip, not from a file that failed to load.
  WriteData("data/se/hit.wav", MakeWav(1, 22050, 16, RampSamples(100)));
  Script(30,
         "skip_enable,1\nm,a\npause\nimg,0,pic.bmp,0,0,0,0,0,x,0\nplaysound,hit.wav,255\nm,b\nwait,50\n"
         "skip_enable,0\nm,c\npause\nskip_enable,1\nm,d\npause\nm,e\npause\n");
  WriteData("data/language/Japanese/scn_pict/pic.bmp", MakeBmp(4, 4));
  CScenarioManager manager;
  manager.CallScenario(30, false);
  CScenario* s = manager.Scenario();
  Frame(manager);
  EXPECT_EQ(s->TextLine(0), "a");
  // Pause with skipping on ends the first pause. m,b, img, playsound and wait,50 are passed over,
  // and skip_enable,0 stops the skip. Then m,c runs and the next pause is reached, all in this
  // frame.
  EXPECT_EQ(Frame(manager, kPauseBit), 0);
  EXPECT_EQ(s->TextLine(0), "c");
  EXPECT_FALSE(s->Picture(0).active) << "the skipped img was not carried out";
  EXPECT_EQ(s->SoundHandle(), -1) << "nor the skipped sound";
  EXPECT_FALSE(s->SkipEnabled()) << "skip_enable,0 ended the skip and turned skipping off";
  EXPECT_EQ(Frame(manager), 0);
  // skip_enable,0 turned skipping off, so the pause button leaves the script at its pause.
  EXPECT_EQ(Frame(manager, kPauseBit), 0) << "skipping is off: pause does nothing";
  EXPECT_EQ(s->TextLine(0), "c");
  // Attack ends the pause at m,c. skip_enable,1 turns skipping on again, then m,d runs and its
  // pause is reached.
  Frame(manager, kAttackBit);
  EXPECT_EQ(s->TextLine(0), "d");
  // This frame releases pause, so the next frame reads it as a new press.
  Frame(manager);
  // There is no skip_enable after m,d, so the skip runs to the end of the file and the script ends
  // with 1.
  EXPECT_EQ(Frame(manager, kPauseBit), 1) << "no skip_enable ahead: skipping reaches the end of the file";
}

// A script an object may start in the middle of play has its pictures decoded while the
// map loads: the img lines then show those pixels without reading the files again. Names
// a line could not load are left out.
TEST_F(ScenarioTest, PreparedScriptPicturesAreWhatItsImgLinesShow) {
  // Slot 0 names a file inside the picture folder; slot 1 names a path that leaves it.
  Script(31, "img,0,face.bmp,0,0,0,0,0,x,0\nimg,1,../escape.bmp,0,0,0,0,0,x,0\nm,a\npause\n");
  WriteData("data/language/Japanese/scn_pict/face.bmp", MakeBmp(4, 4));
  CScenarioScript script;
  // The script is loaded straight from its data path, with backslashes as the scenario code names
  // it.
  ASSERT_TRUE(script.Load("data\\scenario\\31.sce"));
  // The return value counts the pictures prepared: only face.bmp, since the line naming
  // ../escape.bmp is refused.
  EXPECT_EQ(PrepareScenarioPictures(script), 1) << "the unsafe name is not prepared";
  // The file is rewritten at 6x2 after the preparation. A size of 4x4 later proves the img line
  // used the prepared pixels and not the file.
  WriteData("data/language/Japanese/scn_pict/face.bmp", MakeBmp(6, 2));  // changed after the preparation
  CScenarioManager manager;
  manager.CallScenario(31, false);
  Frame(manager);
  int w = 0, h = 0;
  ASSERT_EQ(GetGraphSize(manager.Scenario()->Picture(0).image, &w, &h), 0);
  EXPECT_EQ(w, 4) << "the prepared pixels";
  EXPECT_EQ(h, 4);

  // A script decodes its pictures as it loads (a map's entry script loads with the map).
  Script(32, "img,0,card.bmp,0,0,0,0,0,x,0\nm,a\npause\n");
  WriteData("data/language/Japanese/scn_pict/card.bmp", MakeBmp(4, 4));
  manager.CallScenario(32, false);
  WriteData("data/language/Japanese/scn_pict/card.bmp", MakeBmp(6, 2));
  Frame(manager);
  ASSERT_EQ(GetGraphSize(manager.Scenario()->Picture(0).image, &w, &h), 0);
  EXPECT_EQ(w, 4) << "decoded when the script was called";
  // Releases the prepared pictures so they are not carried into the tests that follow.
  ReleasePreparedGraphs();
}

// A skip that reaches skip_enable during a wait lands there, but the rest of the wait still
// runs before the lines after it: only a pause is ended by a skip.
TEST_F(ScenarioTest, ASkipDuringAWaitLetsTheRestOfTheWaitRun) {
  // x.wav is never written. The skip passes over that playsound, so the missing file never comes
  // up.
  Script(31, "skip_enable,1\nm,a\nwait,10\nm,b\nplaysound,x.wav,255\nskip_enable,1\nm,c\npause\n");
  CScenarioManager manager;
  manager.CallScenario(31, false);
  CScenario* s = manager.Scenario();
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(s->WaitFrames(), 10);
  // The skip, pressed one frame into the wait, passes over m,b and playsound and lands on the
  // second skip_enable,1.
  EXPECT_EQ(Frame(manager, kPauseBit), 0) << "the skip lands on skip_enable";
  EXPECT_EQ(s->TextLine(0), "a") << "the skipped m was not carried out, and the wait goes on";
  // The wait set to 10 in the first frame has lost one frame, the one the skip happened in.
  EXPECT_EQ(s->WaitFrames(), 9) << "the skip's frame counts as one frame of the wait";
  EXPECT_TRUE(s->SkipEnabled());
  // The nine remaining frames of the wait run with the old message still shown.
  for (int f = 0; f < 9; ++f) {
    EXPECT_EQ(Frame(manager), 0);
    EXPECT_EQ(s->TextLine(0), "a") << "frame " << f << " of the rest of the wait";
  }
  EXPECT_EQ(s->WaitFrames(), 0);
  // With the wait done, this frame runs m,c and stops at the pause.
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(s->TextLine(0), "c") << "the lines after skip_enable run once the wait is over";
  EXPECT_TRUE(s->Waiting());
}

// One frame carries out at most kMaxScenarioLinesPerFrame lines. A longer run without a wait or
// pause is cut there, with a warning, and goes on in the next frame.
TEST_F(ScenarioTest, ALongRunOfNonBlockingLinesIsSpreadOverFrames) {
  std::string script;
  // There are ten more m lines than one frame allows. The first frame ends on an "x" line, and the
  // second runs the other ten, m,last and the pause.
  for (int i = 0; i < kMaxScenarioLinesPerFrame + 10; ++i) script += "m,x\n";
  script += "m,last\npause\n";
  Script(40, script);
  CScenarioManager manager;
  manager.CallScenario(40, false);
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(manager.Scenario()->TextLine(0), "x");
  EXPECT_EQ(Warnings("lines without a wait"), 1);
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(manager.Scenario()->TextLine(0), "last");
  EXPECT_TRUE(manager.Scenario()->Waiting());
}

// Every line the data model cannot hold is refused with a warning naming the script, the
// line and the command, and the script goes on to its pause.
TEST_F(ScenarioTest, BadLinesAreRefusedWithAWarningAndTheScriptGoesOn) {
  // Each bad line is the first line of script 50, so a warning naming the line reads "50.sce:1".
  const struct {
    const char* line;
    const char* warning;
  } rows[] = {
      {"frobnicate,1", "data\\scenario\\50.sce:1: frobnicate: unknown command"},
      {"img,100,a.bmp,0,0,0,0,0,x,0", "50.sce:1: img: picture slot 100 is outside 0-99"},
      {"img,-1,a.bmp,0,0,0,0,0,x,0", "img: picture slot -1"},
      {"imgdelete,250", "imgdelete: picture slot 250"},
      {"mcr,100,float,0", "mcr: picture slot 100"},
      {"m,1@2@3@4@5@6@7@8@9@10@11@12", "50.sce:1: m: the message has more than 10 lines"},
      {"wait,soon", "50.sce:1: wait: field 1 \"soon\" is not a whole number"},
      {"text_offset,1O,20", "text_offset: field 1 \"1O\""},
      {"img,0,..\\..\\secret.bmp,0,0,0,0,0,x,0", "must name a file inside the picture folder"},
      {"playsound,../../../etc/passwd,255", "playsound: the file name must name a file inside its folder"},
      {"play_scnvoice,/tmp/x.ogg,255", "play_scnvoice: the file name must name a file inside its folder"},
      {"playbgm,0,300", "playbgm: the level is outside 0-255"},
      {"m,went on, they said", "50.sce:1: m: the text holds a comma"},
      {"text_offset,2147483647,0", "text_offset: field 1 (2147483647) is outside -10000..10000"},
      {"text_style,-5000,20", "text_style: field 1 (-5000) is outside -1000..1000"},
      {"img,1,a.bmp,0,0,0,1,0,no_such_macro,0", "img: the macro is not registered"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    // The warnings are cleared for each row, so every row's warning is found only in its own run.
    warnings_.clear();
    // The bad line is followed by m,went on and a pause. Those show the script was not stopped by
    // the refusal.
    Script(50, std::string(row.line) + "\nm,went on\npause\n");
    CScenarioManager manager;
    manager.CallScenario(50, false);
    EXPECT_EQ(Frame(manager), 0);
    EXPECT_EQ(manager.Scenario()->TextLine(0), "went on");
    EXPECT_TRUE(manager.Scenario()->Waiting());
    // At least one warning must hold the row's text. A line may give more than one.
    EXPECT_GE(Warnings(row.warning), 1) << WarningText();
  }
}

// Eleven parts split at @: LastLineIndex stops at 9, and slot 9 holds "10", so the eleventh part
// is not shown.
TEST_F(ScenarioTest, ElevenMessageLinesKeepTheFirstTen) {
  Script(51, "m,1@2@3@4@5@6@7@8@9@10@11\npause\n");
  CScenarioManager manager;
  manager.CallScenario(51, false);
  Frame(manager);
  EXPECT_EQ(manager.Scenario()->LastLineIndex(), 9);
  EXPECT_EQ(manager.Scenario()->TextLine(9), "10");
}

// Music: the BGM list holds two looping pieces.
class ScenarioMusicTest : public ScenarioTest {
 protected:
  // Every music test starts from a two-piece BGM list at level 255, with piece 0 already playing.
  void SetUp() override {
    ScenarioTest::SetUp();
    // The sound lists are emptied before bgmlist.txt is written and loaded.
    ReleaseSoundLists();
    for (const char* name : {"a.wav", "b.wav"})
      WriteData(std::string("data/bgm/") + name, MakeWav(1, 22050, 16, RampSamples(2000)));
    WriteData("data/define/bgmlist.txt", "[bgm]\nbgm_total = 2\nbgm_0 = a.wav,0,0\nbgm_1 = b.wav,0,0\n");
    LoadBGMList();
    SetBGMLevel(255);
    PlayBGM(0);
  }
  // Stops the music and empties the lists before the base fixture tears down.
  void TearDown() override {
    StopBGM();
    ReleaseSoundLists();
    ScenarioTest::TearDown();
  }
};

// playbgm with the piece already playing does not restart it. It slides the level toward the new
// one by 6 a frame, and the last step covers what is left.
TEST_F(ScenarioMusicTest, TheSamePieceSlidesSixPerFrameAndEndsExactly) {
  Script(60, "playbgm,0,100\npause\n");
  CScenarioManager manager;
  manager.CallScenario(60, false);
  Frame(manager);
  // The slide is 255 - 100 = 155 levels. Nothing is applied in the frame of the command.
  EXPECT_EQ(manager.Scenario()->LevelSlide(), 155);
  EXPECT_EQ(GetBGMLevel(), 255) << "the slide starts next frame";
  // 25 frames of 6 take the level from 255 to 105.
  for (int f = 0; f < 25; ++f) Frame(manager);
  EXPECT_EQ(GetBGMLevel(), 105) << "25 frames of 6";
  // The 26th frame moves only the remaining 5, down to exactly 100, without overshooting.
  Frame(manager);
  EXPECT_EQ(GetBGMLevel(), 100) << "the last step moves by the remainder";
  Frame(manager);
  EXPECT_EQ(GetBGMLevel(), 100);
  EXPECT_EQ(GetCurrentBGMIndex(), 0) << "the piece was not restarted";
}

// A different piece starts at once at the level the script gives, with no slide left over.
TEST_F(ScenarioMusicTest, AnotherPieceStartsAtTheNewLevel) {
  Script(61, "playbgm,1,90\npause\n");
  CScenarioManager manager;
  manager.CallScenario(61, false);
  Frame(manager);
  EXPECT_EQ(GetCurrentBGMIndex(), 1);
  EXPECT_EQ(GetBGMLevel(), 90);
  EXPECT_EQ(manager.Scenario()->LevelSlide(), 0);
}

// stopbgm,1 fades the level down by one a frame. From 255 it sets a counter of 255, and the music
// stops on the 255th frame after the command's frame.
TEST_F(ScenarioMusicTest, FadeOutStopsAfterAsManyFramesAsTheLevel) {
  Script(62, "stopbgm,1\npause\n");
  CScenarioManager manager;
  manager.CallScenario(62, false);
  Frame(manager);
  EXPECT_EQ(manager.Scenario()->FadeOutCounter(), 255);
  // After 254 more frames the level has gone from 255 to 1, and piece 0 is still playing.
  for (int f = 0; f < 254; ++f) Frame(manager);
  EXPECT_EQ(GetCurrentBGMIndex(), 0);
  EXPECT_EQ(GetBGMLevel(), 1);
  Frame(manager);
  EXPECT_EQ(GetCurrentBGMIndex(), -1) << "stopped 255 frames after the command";
}

// The script ends 10 frames into a 255-frame fade. Ending it stops the music instead of leaving
// the fade unfinished.
TEST_F(ScenarioMusicTest, AScriptEndingDuringAFadeStopsTheMusic) {
  Script(63, "stopbgm,1\nwait,10\nend\n");
  CScenarioManager manager;
  manager.CallScenario(63, false);
  int result = 0;
  // Frames run until the script reports something other than 0, with at most 20 frames.
  for (int f = 0; f < 20 && result == 0; ++f) result = Frame(manager);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(GetCurrentBGMIndex(), -1);
}

// A playbgm during a fade clears the fade counter and keeps piece 0 playing. stopbgm,0 stops the
// music within a single frame.
TEST_F(ScenarioMusicTest, StopAtOnceAndPlayCancelsAFade) {
  Script(64, "stopbgm,1\nwait,5\nplaybgm,0,200\npause\n");
  CScenarioManager manager;
  manager.CallScenario(64, false);
  for (int f = 0; f < 8; ++f) Frame(manager);
  EXPECT_EQ(manager.Scenario()->FadeOutCounter(), 0) << "playbgm cancels the fade";
  EXPECT_EQ(GetCurrentBGMIndex(), 0);
  Script(65, "stopbgm,0\npause\n");
  // Script 65 replaces script 64 without a drop in between.
  manager.CallScenario(65, false);
  Frame(manager);
  EXPECT_EQ(GetCurrentBGMIndex(), -1);
}

// Sound effects load from data/se and voices from data/voice_scn. The script owns the handles, so
// dropping the script releases them.
TEST_F(ScenarioTest, SoundsAndVoicesPlayFromTheirFoldersAtTheSettingsVolume) {
  WriteData("data/se/hit.wav", MakeWav(1, 22050, 16, RampSamples(20000)));
  WriteData("data/voice_scn/v.wav", MakeWav(1, 22050, 16, RampSamples(20000)));
  Script(70, "playsound,hit.wav,200\nplay_scnvoice,v.wav,255\npause\n");
  settings.seVolume = 0.5;
  CScenarioManager manager;
  manager.CallScenario(70, false);
  Frame(manager);
  const CScenario* s = manager.Scenario();
  EXPECT_NE(s->SoundHandle(), -1);
  EXPECT_NE(s->VoiceHandle(), -1);
  EXPECT_EQ(CheckSoundMem(s->SoundHandle()), 1);
  const int sound = s->SoundHandle();
  // After DropScenario the saved handle no longer names a sound, so CheckSoundMem reports -1.
  manager.DropScenario();
  EXPECT_EQ(CheckSoundMem(sound), -1) << "the script's sound is released with it";

  // With the voice volume at 0, play_scnvoice loads nothing, so the handle stays -1.
  settings.voiceVolume = 0.0;
  manager.CallScenario(70, false);
  Frame(manager);
  EXPECT_EQ(manager.Scenario()->VoiceHandle(), -1) << "voice volume 0: voices are not even loaded";
}

// Every sound a script plays, at the volume of its own setting: effects by the SE volume,
// voices by the voice volume, music by the BGM volume. Each sound holds one constant sample,
// so the mixer's first output frame is that sample times the gain of the volume played at.
class ScenarioVolumeTest : public ScenarioTest {
 protected:
  // Each sound is the same file of 4000 equal samples at the mixer's 44100 output rate, written to
  // all three folders. One list entry points the music at that file.
  void SetUp() override {
    ScenarioTest::SetUp();
    ReleaseSoundLists();
    InitSoundMem();
    // With clock driving off, the test pulls the mixer's output itself with Mix, and turns it back
    // on in TearDown.
    audio::SetClockDriven(false);
    audio::Mixer().SetOutputRate(44100);
    const std::string dc = MakeWav(1, 44100, 16, std::vector<std::int16_t>(4000, kSample));
    for (const char* folder : {"se", "voice_scn", "bgm"}) WriteData(std::string("data/") + folder + "/dc.wav", dc);
    WriteData("data/define/bgmlist.txt", "[bgm]\nbgm_total = 1\nbgm_0 = dc.wav\n");
    LoadBGMList();
  }
  void TearDown() override {
    StopBGM();
    ReleaseSoundLists();
    audio::SetClockDriven(true);
    ScenarioTest::TearDown();
  }
  static constexpr std::int16_t kSample = 20000;
};

// Each row gives the three settings different values, so a command that read the wrong setting
// would play at another volume.
TEST_F(ScenarioVolumeTest, EachSoundPlaysAtTheVolumeOfItsOwnSetting) {
  struct Case {
    const char* line;
    double se, voice, bgm;
    int volume;  // trunc(script volume x the command's setting)
  };
  // In row one, playsound at 200 with SE 0.5 gives 100. Voice 0.25 would give 50 and BGM 0.75
  // would give 150. Row eleven gives trunc(99 x 0.3) = trunc(29.7) = 29.
  const Case cases[] = {
      {"playsound,dc.wav,200", 0.5, 0.25, 0.75, 100},
      {"playsound,dc.wav,200", 0.25, 0.75, 0.5, 50},
      {"playsound,dc.wav,200", 0.75, 0.5, 0.25, 150},
      {"play_scnvoice,dc.wav,200", 0.5, 0.25, 0.75, 50},
      {"play_scnvoice,dc.wav,200", 0.25, 0.75, 0.5, 150},
      {"play_scnvoice,dc.wav,200", 0.75, 0.5, 0.25, 100},
      {"playbgm,0,200", 0.5, 0.25, 0.75, 150},
      {"playbgm,0,200", 0.25, 0.75, 0.5, 100},
      {"playbgm,0,200", 0.75, 0.5, 0.25, 50},
      {"playsound,dc.wav,255", 1.0, 0.5, 0.5, 255},
      {"play_scnvoice,dc.wav,99", 0.5, 0.3, 0.5, 29},
      {"playbgm,0,255", 0.5, 0.5, 0.3, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " at se " << c.se << ", voice " << c.voice << ", bgm " << c.bgm);
    settings.seVolume = c.se;
    settings.voiceVolume = c.voice;
    settings.bgmVolume = c.bgm;
    Script(71, std::string(c.line) + "\npause\n");
    CScenarioManager manager;
    manager.CallScenario(71, false);
    EXPECT_EQ(Frame(manager), 0);
    // Room for one output frame. Only the first value is compared.
    std::vector<float> out(2);
    audio::Mixer().Mix(out.data(), 1);
    // The sample as a float (20000 / 32768) times the gain for the expected volume. The failure
    // message divides the gain back out to show the volume actually heard.
    EXPECT_NEAR(out[0], kSample / 32768.0f * SoundVolumeToGain(c.volume), 1e-6)
        << "played at volume " << out[0] / (kSample / 32768.0f);
    // Dropping the script and stopping the music lets the next row mix only its own sound.
    manager.DropScenario();
    StopBGM();
  }
}

// The game commands, through a double of the game.
class ScenarioHostTest : public ScenarioTest {
 protected:
  // Defines the npc type the host tests spawn, with three identical still entries. The tests below
  // set its motion to 2.
  void SetUp() override {
    ScenarioTest::SetUp();
    const char* still = "loopstate = 1\nanime_interval = 500\nanime_total = 1\nanime = 1\n";
    Define("npc", Srb("", {still, still, still}));
    LoadCommon();
  }
  // The game double handed to each manager in these tests, unless a test builds its own.
  FakeHost host_;
};

TEST_F(ScenarioHostTest, GameCommandsActOnTheHost) {
  CObject* npc = Spawn("npc", 300.0f, 40.0f);
  ASSERT_NE(npc, nullptr);
  // Map object slot 2 is the slot the script's motionjump_target and camerafocus lines name.
  host_.slots[2] = npc;
  SetCameraPoint(0.0f, 0.0f, 0.0f);
  Script(80,
         "motionjump_target,2,2\nplayer_invisible,1\ninterface_invisible,1\ncamerafocus,1,2\npause\n"
         "camerafocus,0,0\nplayer_invisible,0\ninterface_invisible,0\npause\n"
         "jump_map,mp01002,120,-40,5,0,0,0,0,0,0,130,-20,-600,2\nm,never\npause\n");
  CScenarioManager manager(&host_);
  manager.CallScenario(80, false);
  // The first block runs in one frame: motion 2 set on the npc, the player and the HUD hidden, and
  // the camera on the npc.
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(npc->motion, 2);
  EXPECT_TRUE(host_.playerHidden);
  EXPECT_TRUE(host_.hudHidden);
  EXPECT_EQ(manager.Scenario()->CameraTarget(), npc);
  // Attack ends the first pause. The second block clears the camera target and shows the player
  // and the HUD again.
  EXPECT_EQ(Frame(manager, kAttackBit), 0);
  EXPECT_EQ(manager.Scenario()->CameraTarget(), nullptr);
  EXPECT_FALSE(host_.playerHidden);
  EXPECT_FALSE(host_.hudHidden);
  EXPECT_EQ(Frame(manager), 0);
  // After a release frame, attack reaches jump_map. The frame reports 1 and m,never is not shown.
  EXPECT_EQ(Frame(manager, kAttackBit), 1) << "jump_map ends the script";
  ASSERT_EQ(host_.jumps.size(), 1u);
  // Field 1 is the map name, fields 2-4 are the arrival point, fields 11-13 are the camera, and
  // field 14 is the facing.
  const jumpRecord& r = host_.jumps[0];
  EXPECT_EQ(r.targetMap, "mp01002");
  EXPECT_FLOAT_EQ(r.arrivalX, 120.0f);
  EXPECT_FLOAT_EQ(r.arrivalY, -40.0f);
  EXPECT_FLOAT_EQ(r.arrivalZ, 5.0f);
  EXPECT_FLOAT_EQ(r.cameraX, 130.0f);
  EXPECT_FLOAT_EQ(r.cameraZ, -600.0f);
  EXPECT_EQ(r.arrivalFacing, 1) << "facing 2 (left) is stored as 1";
  EXPECT_TRUE(GetCameraState().frozen) << "the camera waits for the next map";
  EXPECT_TRUE(warnings_.empty()) << WarningText();
}

TEST_F(ScenarioHostTest, ACameraTargetThatIsRemovedIsForgotten) {
  CObject* npc = Spawn("npc", 300.0f, 40.0f);
  host_.slots[0] = npc;
  Script(81, "camerafocus,1,0\npause\n");
  CScenarioManager manager(&host_);
  manager.CallScenario(81, false);
  Frame(manager);
  ASSERT_EQ(manager.Scenario()->CameraTarget(), npc);
  // The object stays allocated. Only its id shows it was removed, and CameraTarget checks that id.
  npc->id = 0;  // what the manager does to an object it removes
  EXPECT_EQ(manager.Scenario()->CameraTarget(), nullptr);
  EXPECT_EQ(Frame(manager), 0) << "the frame after does not touch the removed object";
}

TEST_F(ScenarioHostTest, EmptySlotsAndBadJumpsAreRefused) {
  Script(82,
         "motionjump_target,7,1\ncamerafocus,1,7\njump_map,..\\..\\x,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
         "jump_map,mp01001,0,0,0,0,0,0,0,0,0,0,0,0,9\nm,after\npause\n");
  CScenarioManager manager(&host_);
  manager.CallScenario(82, false);
  EXPECT_EQ(Frame(manager), 1);
  EXPECT_EQ(Warnings("82.sce:1: motionjump_target: the map object slot holds no object"), 1) << WarningText();
  EXPECT_EQ(Warnings("82.sce:2: camerafocus: the map object slot holds no object"), 1);
  EXPECT_EQ(Warnings("82.sce:3: jump_map: the map name is not a usable map name"), 1);
  EXPECT_EQ(Warnings("82.sce:4: jump_map: the facing is not 0, 1 or 2"), 1);
  ASSERT_EQ(host_.jumps.size(), 1u) << "only the line with a usable name jumps";
  EXPECT_EQ(host_.jumps[0].arrivalFacing, -1);
}

// With no host, the five game lines are each passed over with one debug line and no warning, and
// the script goes on to its message.
TEST_F(ScenarioHostTest, WithoutAGameTheGameCommandsAreIgnored) {
  Script(83,
         "motionjump_target,2,2\ncamerafocus,1,2\nplayer_invisible,1\ninterface_invisible,1\n"
         "jump_map,mp01002,0,0,0,0,0,0,0,0,0,0,0,0,0\nm,still here\npause\n");
  CScenarioManager manager;
  manager.CallScenario(83, false);
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(manager.Scenario()->TextLine(0), "still here");
  EXPECT_EQ(manager.Scenario()->CameraTarget(), nullptr);
  // A jump_map without a game leaves the camera unfrozen.
  EXPECT_FALSE(GetCameraState().frozen);
  EXPECT_EQ(DebugLines("no game here"), 5);
  EXPECT_TRUE(warnings_.empty()) << WarningText();
}

// What a skip must still carry out: end (and the end of the file) end the script, jump_map
// jumps, skip_enable lands. The lines skipped on the way (a message, a sound, the controls
// handed back, the HUD hidden) are not carried out.
TEST_F(ScenarioHostTest, ASkipCarriesOutEndJumpMapAndSkipEnable) {
  WriteData("data/se/hit.wav", MakeWav(1, 22050, 16, RampSamples(100)));
  // A message, a sound, the controls handed back and the HUD hidden. If the skip carried any of
  // these out, the checks after the pause frame would show it.
  const std::string skipped = "m,skipped\nplaysound,hit.wav,255\nplayer_control_on\ninterface_invisible,1\n";
  const std::string jump = "jump_map,mp01002,120,-40,5,0,0,0,0,0,0,130,-20,-600,2\n";
  struct Case {
    const char* what;
    std::string rest;  // the lines after the first pause
    bool withGame;
    int result;  // of the frame the pause button is pressed in
    bool jumped;
    const char* text;  // shown after that frame (running scripts only)
    bool skip;
  };
  const Case cases[] = {
      {"end ends the script", skipped + "end\nm,never\npause\n", true, 1, false, "", false},
      {"the end of the file ends the script", skipped, true, 1, false, "", false},
      {"jump_map jumps and ends the script", skipped + jump + "m,never\npause\n", true, 1, true, "", false},
      {"skip_enable,1 lands and leaves skipping on", skipped + "skip_enable,1\nm,c\npause\n", true, 0, false, "c",
       true},
      {"skip_enable,0 lands and turns skipping off", skipped + "skip_enable,0\nm,c\npause\n", true, 0, false, "c",
       false},
      {"a jump_map without a game is passed over", skipped + jump + "skip_enable,1\nm,c\npause\n", false, 0, false, "c",
       true},
      {"a refused jump_map is passed over",
       skipped + "jump_map,..\\x,0,0,0,0,0,0,0,0,0,0,0,0,0\nskip_enable,1\nm,c\npause\n", true, 0, false, "c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh host per case starts with no jumps and the HUD shown. FreezeCamera(false) undoes a
    // freeze left by the case before.
    FakeHost host;
    FreezeCamera(false);
    Script(86, "skip_enable,1\nm,a\npause\n" + c.rest);
    // Without a game the manager gets no host. The local host is still checked, and stays
    // untouched.
    CScenarioManager manager(c.withGame ? &host : nullptr);
    manager.CallScenario(86, false);
    EXPECT_EQ(Frame(manager), 0);
    ASSERT_EQ(manager.Scenario()->TextLine(0), "a");
    // The handle before the skip; an unchanged handle afterwards shows the skipped playsound did
    // nothing.
    const int sound = manager.Scenario()->SoundHandle();
    EXPECT_EQ(Frame(manager, kPauseBit), c.result);
    EXPECT_FALSE(host.hudHidden) << "the skipped interface_invisible was not carried out";
    ASSERT_EQ(host.jumps.size(), c.jumped ? 1u : 0u);
    if (c.jumped) {
      const jumpRecord& r = host.jumps[0];
      EXPECT_EQ(r.targetMap, "mp01002");
      EXPECT_FLOAT_EQ(r.arrivalX, 120.0f);
      EXPECT_FLOAT_EQ(r.arrivalY, -40.0f);
      EXPECT_FLOAT_EQ(r.arrivalZ, 5.0f);
      EXPECT_FLOAT_EQ(r.cameraX, 130.0f);
      EXPECT_FLOAT_EQ(r.cameraY, -20.0f);
      EXPECT_FLOAT_EQ(r.cameraZ, -600.0f);
      EXPECT_EQ(r.arrivalFacing, 1);
      EXPECT_TRUE(GetCameraState().frozen) << "the camera waits for the next map";
    }
    // An ended script is gone, so only the released controls and the play clock are checked.
    if (c.result == 1) {
      EXPECT_EQ(manager.Scenario(), nullptr) << "the ended script is dropped";
      EXPECT_EQ(buttonBlocked[1], 0) << "and gives the controls back";
      EXPECT_TRUE(playClockRunning);
      continue;
    }
    const CScenario* s = manager.Scenario();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TextLine(0), c.text);
    EXPECT_EQ(s->SkipEnabled(), c.skip);
    EXPECT_TRUE(s->Waiting());
    // The handle is unchanged, so the skipped playsound loaded nothing.
    EXPECT_EQ(s->SoundHandle(), sound) << "the skipped playsound was not carried out";
    EXPECT_TRUE(s->ControlsOff()) << "the skipped player_control_on was not carried out";
    EXPECT_EQ(buttonBlocked[1], 1);
  }
  // Leaves the camera unfrozen for the tests that follow, since a case above froze it.
  FreezeCamera(false);
}

// A number past the int range in a jump_map field is refused with a warning naming the line,
// and the field reads as a missing one (0; facing 0 keeps the facing) instead of wrapping:
// 99999999999999 would otherwise put the player at x = 276447232.
TEST_F(ScenarioHostTest, JumpMapNumbersPastTheirTypeReadAsMissingFields) {
  // Fields 2, 4, 12 and 14 are past the int range. Each reads as missing, while fields 3, 11 and
  // 13 keep their values.
  Script(87, "jump_map,mp01002,99999999999999,-40,-4294967296,0,0,0,0,0,0,130,2147483648,-600,4294967298\n");
  CScenarioManager manager(&host_);
  manager.CallScenario(87, false);
  EXPECT_EQ(Frame(manager), 1);
  ASSERT_EQ(host_.jumps.size(), 1u);
  const jumpRecord& r = host_.jumps[0];
  EXPECT_FLOAT_EQ(r.arrivalX, 0.0f);
  EXPECT_FLOAT_EQ(r.arrivalY, -40.0f) << "fields that fit are kept";
  EXPECT_FLOAT_EQ(r.arrivalZ, 0.0f) << "-4294967296 would wrap to 0 as well, but not silently";
  EXPECT_FLOAT_EQ(r.cameraX, 130.0f);
  EXPECT_FLOAT_EQ(r.cameraY, 0.0f);
  EXPECT_FLOAT_EQ(r.cameraZ, -600.0f);
  EXPECT_EQ(r.arrivalFacing, -1) << "4294967298 would wrap to 2 (left); the field's default keeps the facing";
  EXPECT_EQ(Warnings("87.sce:1: jump_map: field 2 \"99999999999999\" is outside"), 1) << WarningText();
  EXPECT_EQ(Warnings("87.sce:1: jump_map: field 4 \"-4294967296\" is outside"), 1);
  EXPECT_EQ(Warnings("87.sce:1: jump_map: field 12 \"2147483648\" is outside"), 1);
  EXPECT_EQ(Warnings("87.sce:1: jump_map: field 14 \"4294967298\" is outside"), 1);
  // Exactly four out-of-range warnings, one for each field that is too large.
  EXPECT_EQ(Warnings("is outside the whole numbers"), 4) << WarningText();
  FreezeCamera(false);
}

// Every other command reads its numbers the same way: a wait that would wrap to 5 frames
// does not wait.
TEST_F(ScenarioTest, NumbersPastTheirTypeInOtherCommandsReadAsMissingFields) {
  // The wait's field is past the int range, so it reads as 0 and m runs in the same frame.
  // text_offset keeps its second field, 30.
  Script(88, "wait,4294967301\nm,at once\ntext_offset,99999999999,30\npause\n");
  CScenarioManager manager;
  manager.CallScenario(88, false);
  EXPECT_EQ(Frame(manager), 0);
  EXPECT_EQ(manager.Scenario()->WaitFrames(), 0);
  EXPECT_EQ(manager.Scenario()->TextLine(0), "at once");
  EXPECT_EQ(manager.Scenario()->TextX(), 0) << "not clamped to 10000: the field reads as missing";
  EXPECT_EQ(manager.Scenario()->TextY(), 30);
  EXPECT_EQ(Warnings("88.sce:1: wait: field 1 \"4294967301\" is outside"), 1) << WarningText();
  EXPECT_EQ(Warnings("88.sce:3: text_offset: field 1"), 1) << WarningText();
}

// A game that drops the running script while it asks for the jump (as a map change does).
class DroppingHost : public FakeHost {
 public:
  // Set by the test to the manager that owns the host.
  CScenarioManager* manager = nullptr;
  // Records the jump, drops the script that is running the jump_map, and starts 84, all before
  // returning to the interpreter.
  void RequestMapJump(const jumpRecord& arrival) override {
    FakeHost::RequestMapJump(arrival);
    manager->DropScenario();
    manager->CallScenario(84, false);
  }
};

// Script 85 holds only jump_map. The frame must not end or release the script that the host
// started during that line.
TEST_F(ScenarioHostTest, TheGameMayReplaceTheScriptFromInsideACommand) {
  Script(84, "pause\n");
  Script(85, "jump_map,mp01002,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
  DroppingHost host;
  CScenarioManager manager(&host);
  host.manager = &manager;
  manager.CallScenario(85, false);
  // The result is 0, not the 1 a jump_map usually gives, because script 84 is now the running
  // script.
  EXPECT_EQ(Frame(manager), 0) << "a new script runs";
  ASSERT_NE(manager.Scenario(), nullptr);
  EXPECT_EQ(manager.Scenario()->Number(), 84) << "the script started during the frame is kept";
  // Ending script 85 did not undo the block that script 84 set inside the command.
  EXPECT_EQ(buttonBlocked[1], 1) << "and its block stands";
}

}  // namespace
}  // namespace vq::test

namespace vq::test {
namespace {

// Scripts of random command words and random fields, run with random buttons, with and
// without a game: every frame reports -1, 0 or 1, nothing crashes (the sanitizer build
// runs this too), and once every script is gone the controls and the play clock are back.
TEST_F(ScenarioHostTest, RandomScriptsNeverCrashOrKeepTheControls) {
  // Every command word, a word that is none and an empty one.
  std::vector<std::string_view> words(ScenarioCommandWords().begin(), ScenarioCommandWords().end());
  // A word that is no command, and an empty word, test the refusal of unknown lines.
  words.push_back("bogus");
  words.push_back("");
  // Field values at and past the edges the commands check: slot 100, levels 256, the int limits,
  // paths that leave their folder, and a message with too many @ parts.
  static const char* const kFields[] = {"0",         "1",          "-1",          "99",
                                        "100",       "2147483647", "-2147483648", "x",
                                        "",          "@",          "@@@",         "p.bmp",
                                        "..\\p.bmp", "\x82\xa0",   "3",           "255",
                                        "256",       "still",      "mp01001",     "a@b@c@d@e@f@g@h@i@j@k@l"};
  // The picture, the macro "still" and the npc in slot 1 exist, so some random img, mcr and game
  // lines get past their checks.
  WriteData("data/language/Japanese/scn_pict/p.bmp", MakeBmp(8, 8));
  WriteData("data/macro/still.scm", "[setting]\nseq_total = 1\nfulcrum = 1\n[seq_0]\nseq_frame = 3, 9\n");
  WriteData("data/define/scmlist.txt", "still\r\n");
  LoadMacros();
  CObject* npc = Spawn("npc", 10.0f, 10.0f);
  host_.slots[1] = npc;
  // A fixed seed makes every round repeat the same way from run to run.
  std::mt19937 random(20261213);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 120; ++round) {
    std::string script;
    // One to 30 lines of zero to 16 fields each, and one line in four ends with CR LF.
    const int lines = 1 + pick(30);
    for (int l = 0; l < lines; ++l) {
      script += words[pick(static_cast<int>(words.size()))];
      const int fields = pick(17);
      for (int f = 0; f < fields; ++f) script += std::string(",") + kFields[pick(std::size(kFields))];
      script += pick(4) == 0 ? "\r\n" : "\n";
    }
    // The numbers rotate through 100-102, so once calls meet numbers they have seen before.
    Script(100 + round % 3, script);
    // Even rounds run with the game double, and odd rounds without a game.
    CScenarioManager manager(round % 2 == 0 ? &host_ : nullptr);
    manager.CallScenario(100 + round % 3, pick(2) == 0);
    for (int frame = 0; frame < 40; ++frame) {
      // Any subset of attack, jump, pause and left, chosen by the low bits of the random number.
      const std::uint32_t bits = random() & (kAttackBit | kJumpBit | kPauseBit | kLeftBit);
      const int result = Frame(manager, bits);
      ASSERT_TRUE(result >= -1 && result <= 1) << script;
      // About one frame in fifteen replaces the script in mid-run, with or without once.
      if (pick(15) == 0) manager.CallScenario(100 + pick(3), pick(2) == 0);
    }
    // After the last script is dropped, none of the 32 bits may stay blocked and the play clock
    // must run.
    manager.DropScenario();
    for (int bit = 0; bit < 32; ++bit) ASSERT_EQ(buttonBlocked[bit], 0) << script;
    ASSERT_TRUE(playClockRunning) << script;
    // A random jump_map may have frozen the camera, so it is unfrozen before the next round.
    FreezeCamera(false);
  }
}

}  // namespace
}  // namespace vq::test
