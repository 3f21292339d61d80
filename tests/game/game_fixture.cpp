/*
 * Gives the stage play tests a small game of their own. SetUp points the data root at a temporary
 * folder, starts the headless platform with a fixed seed and one camera type, and installs static
 * CGame hooks; the frame observer appends one frameRecord per played frame. A test writes maps and
 * definitions, calls LoadCommon, queues pad words with Replay, runs a stage with Play, and then
 * searches frames_ with FirstFrame. TearDown removes the hooks, so a finished fixture's `this` is
 * never called again.
 */
#include "game_fixture.h"

#include <fstream>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "core/score.h"
#include "core/sintable.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/headless/headless_backend.h"
#include "platform/random.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "stage/camera.h"
#include "stage/map.h"

namespace vq::test {

void GameTest::SetUp() {
  SetDataRoot(dir_.path().string());
  StartHeadlessPlatform();
  BuildSinTable();
  // A fixed seed makes random draws repeat from run to run, so replays and frame indices match.
  SRand(7);
  session.Reset();
  ResetInput();
  ResetCamera();
  // One camera type that follows the player.
  WriteData("data/define/camtype.prs",
            "[cameratype]\ncameratype_total = 1\ncameratype_0 = 1,0.1,0,0,40,-520,0,10,5000,45\n");
  LoadCameraTypes("data\\define\\camtype.prs");
  ApplyCameraType(0);
  RegisterMarkers({SceneId::Title, SceneId::GameOver, SceneId::Ending});
  CGame::SetWeaponSelectRunner([this](CPlayer&, int stage) {
    weaponSelects_.push_back(stage);
    // Each select passes weaponSelectFrames_ frames; with the default of 0 it returns at once.
    for (int i = 0; i < weaponSelectFrames_; ++i) WaitFrame();
  });
  CGame::SetFrameObserver([this](CGame& game) {
    frameRecord r;
    r.map = game.Map().Name();
    r.x = game.Player().X();
    r.y = game.Player().Y();
    r.paused = game.Paused();
    r.leaving = game.Leaving();
    r.pending = game.MapChangePending();
    r.result = game.InResultScreen();
    r.playClock = playClock;
    r.clockRunning = playClockRunning;
    r.fade = screenFade;
    r.loads = game.MapLoads();
    r.objects = game.Objects().Count();
    r.lives = game.Player().Lives();
    r.health = game.Player().Health();
    r.score = currentScore;
    r.ammo = game.Player().Ammo();
    r.shownAmmo = game.Player().Hud().Shown(kFigureAmmo);
    r.noMiss = game.Player().NoMiss();
    r.facing = game.Player().Facing();
    r.bossFigure = game.Player().Hud().Shown(kFigureBoss);
    r.bossVisible = game.Player().Hud().BossVisible();
    r.pauseCursor = game.PauseCursor();
    r.scenarioRunning = game.Scenarios().Scenario() != nullptr;
    r.flips = platform::HeadlessFlipCount();
    frames_.push_back(r);
    // A replay that ran out leaves the game running: end it rather than hang.
    if (frames_.size() == kMaxFrames) {
      ADD_FAILURE() << "the stage did not end within " << kMaxFrames << " frames";
      game.LeaveToTitle();
    }
    // The index is size minus one, so the first frame is 0, the same numbering FirstFrame uses.
    if (onFrame_) onFrame_(game, static_cast<int>(frames_.size()) - 1);
  });
}

void GameTest::TearDown() {
  CGame::SetFrameObserver(nullptr);
  CGame::SetWeaponSelectRunner(nullptr);
  StopInputReplay();
  ClearObjectDefinitions();
  // Resets the devices so pad bits from this test do not carry into the next one.
  platform::HeadlessDevices() = platform::HeadlessDeviceState{};
  SetDataRoot(".");
}

void GameTest::WriteData(const std::string& relative, const std::string& content) {
  WriteFile(dir_.path() / relative, content);
}

void GameTest::WriteMap(const std::string& name, const std::string& setting, const std::string& arrangement,
                        const std::vector<std::string>& objects) {
  // Each map gets the same single detection_camera entry after the test's arrangement lines.
  std::string text = "[setting]\n" + setting + "\n[arrangement]\n" + arrangement +
                     "\ndetection_camera_total = 1\ndetection_camera_0 = -5000,-5000,0,9000,9000,0,0\n";
  text += "[object_normal]\nobject_total = " + std::to_string(objects.size()) + "\n";
  // Entries are numbered object_0 up to object_total minus one, in the order given.
  for (std::size_t i = 0; i < objects.size(); ++i) text += "object_" + std::to_string(i) + " = " + objects[i] + "\n";
  WriteData("data/map/" + name + ".srm", text);
}

void GameTest::Define(const std::string& name, const std::string& srb) {
  WriteData("data/object/" + name + ".srb", srb);
  objectNames_.push_back(name);
}

void GameTest::LoadCommon() {
  std::string list;
  // Names are listed in Define order, each ending in CRLF.
  for (const std::string& n : objectNames_) list += n + "\r\n";
  WriteData("data/define/obj_common.txt", list);
  LoadObjectDefinitions(-1);
}

void GameTest::Replay(const std::vector<std::uint32_t>& words) {
  const auto path = dir_.path() / "input.rec";
  {
    std::ofstream out(path);
    // One hex word per line; two calls of 0x11 and 0x2 write "11" and "2".
    for (std::uint32_t w : words) out << std::hex << w << "\n";
  }
  ASSERT_TRUE(StartInputReplay(path.string()));
}

SceneId GameTest::Play(int stage) {
  std::unique_ptr<CScene> next;
  {
    CGame game(stage);
    next = game.Run();
  }
  const CMarkerScene* marker = Marker(next);
  // Opening stands for "no marker scene", since it is not one of the three registered markers.
  return marker != nullptr ? marker->id : SceneId::Opening;
}

int GameTest::FirstFrame(const std::function<bool(const frameRecord&)>& match, int from) const {
  for (int i = from; i < static_cast<int>(frames_.size()); ++i) {
    if (match(frames_[i])) return i;
  }
  return -1;
}

std::vector<std::uint32_t> Hold(int count, std::uint32_t bits) { return std::vector<std::uint32_t>(count, bits); }

std::vector<std::uint32_t> operator+(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace vq::test
