#include "game/game.h"

#include <algorithm>

#include "core/config.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/save.h"
#include "core/score.h"
#include "define/sound_lists.h"
#include "game/content_watch.h"
#include "game/pause_menu.h"
#include "game/play_trace.h"
#include "game/stage_names.h"
#include "object/object_manager.h"
#include "object/object_preset.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory_use.h"
#include "platform/platform.h"
#include "player/player.h"
#include "scenario/scenario.h"
#include "core/scene_links.h"
#include "scenes/weapon_select.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/model.h"

namespace vq {
namespace {

CGame::weaponSelectRunner& WeaponSelectRunner() {
  static CGame::weaponSelectRunner runner;
  return runner;
}

CGame::frameObserver& FrameObserver() {
  static CGame::frameObserver observer;
  return observer;
}

}  // namespace

void CGame::SetWeaponSelectRunner(weaponSelectRunner runner) { WeaponSelectRunner() = std::move(runner); }

void CGame::SetFrameObserver(frameObserver observer) { FrameObserver() = std::move(observer); }

void CGame::NotifyObserver() {
  if (FrameObserver()) FrameObserver()(*this);
}

CGame::CGame(int stage) {
  screenFade = 255;
  stage = std::clamp(stage, kFirstStage, kLastStage);
  pause_ = std::make_unique<CPauseMenu>();
  player_ = std::make_unique<CPlayer>(*this);
  objects_ = std::make_unique<CObjectManager>(player_.get(), this);
  scenarios_ = std::make_unique<CScenarioManager>(this);
  hudHidden_ = false;
  if (stage != 0) RunWeaponSelectFor(stage);
  mapName_ = FirstMapOfStage(stage);
  map_ = std::make_unique<CMap>(*this, mapName_, nullptr);
  PrepareObjectScenarios();
  mapLoads_ = 1;
}

CGame::~CGame() {
  ReleasePreparedGraphs();
  pause_.reset();
  scenarios_.reset();
  objects_.reset();
  map_.reset();
  player_.reset();
}

int CGame::StageNumber() const { return StageOfMap(mapName_); }

bool CGame::Paused() const { return pause_->IsOpen(); }

int CGame::PauseCursor() const { return pause_->Cursor(); }

void CGame::RunWeaponSelectFor(int stage) {
  if (WeaponSelectRunner()) {
    WeaponSelectRunner()(*player_, stage);
    return;
  }
  CWeaponSelect select(player_.get(), stage);
  screenScope scope(&select);
  select.Run();
}

std::unique_ptr<CScene> CGame::Run() {
  // A new play starts from nothing: a retry must not go back to a score of an earlier game.
  currentScore = 0;
  stageStartScore = 0;
  player_->Hud().SetFigure(0, kFigureScore);
  playClock = 0;
  playClockRunning = true;
  for (;;) {
    PlayMap();
    if (exitCode_ >= kExitGameOver) break;
    if (resultRequested_) {
      exitCode_ = RunResultScreen();
      resultRequested_ = false;
      // Stage 9 has no stage after it; its result leads back to the title like the end
      // of any other game (the ending belongs to the last story stage, 8).
      if (exitCode_ == kExitEnding || exitCode_ == kExitAfterStage9) break;
    }
    if (retry_) PrepareRetry();
    LoadNextMap();
  }
  return EndScene();
}

void CGame::PlayMap() {
  screenFade = 255;
  fadingIn_ = true;
  leaving_ = false;
  mapChangePending_ = false;
  arrival_.reset();
  resultRequested_ = false;
  retry_ = false;
  exitCode_ = kExitContinue;
  for (;;) {
    UpdateInput();
    if (resultRequested_) return;
    const bool playing = !leaving_ && !pause_->IsOpen();
    if (playing) {
      exitCode_ = player_->CheckDeath();
      if (exitCode_ != kExitContinue) {
        RunDeathSequence();
        player_->Reset(false);
        return;
      }
    }
    ClearDrawScreen();
    DrawWorld();
    if (!hudHidden_) player_->Hud().DrawHUD();
    if (playing) {
      player_->Animate();
      player_->Control();
      player_->Act();
    }
    player_->UpdateAttackBox();
    player_->UpdateHitBox();
    if (playing) objects_->UpdateObjects();
    UpdateCamera(player_->X(), player_->Y(), player_->Z());
    map_->Update();

    bool scenarioRunning = false;
    if (scenarios_->Scenario() != nullptr) scenarioRunning = scenarios_->RunScenario() == 0;
    if (!scenarioRunning) {
      switch (pause_->Step(!mapChangePending_ && !leaving_)) {
        case CPauseMenu::Choice::Retry:
          retry_ = true;
          mapName_ = FirstMapOfStage(StageNumber());
          arrival_.reset();
          mapChangePending_ = true;
          break;
        case CPauseMenu::Choice::Title:
          LeaveToTitle();
          break;
        case CPauseMenu::Choice::Resume:
        case CPauseMenu::Choice::None:
          break;
      }
    }
    DeveloperChord();
    if (ContentWatchEnabled()) ReloadKey();
    if (!leaving_ && mapChangePending_) leaving_ = true;

    WriteTrace();
    if (DrawFadeStep(fadingIn_, leaving_, kMapFadeStep)) {
      // Fully black: this frame is not shown; the next map is loaded behind it.
      NotifyObserver();
      return;
    }
    NotifyObserver();
    EndFrame();
  }
}

void CGame::DrawWorld() {
  // Behind the scenery: the opaque parts of the back layer hide it without filling it first.
  DrawGraphBehind3D(0, 0, map_->BackgroundImage());
  CModel& scenery = map_->Scenery();
  scenery.DrawLayer(CModel::kBackLayer);
  objects_->SortObjectsByDepth();
  objects_->DrawObjectsBehind(player_->Z());
  scenery.DrawLayer(CModel::kMiddleLayer);
  player_->Draw();
  objects_->DrawAllObjects();
  scenery.DrawLayer(CModel::kFrontLayer);
}

void CGame::RunDeathSequence() {
  screenFade = 0;
  for (;;) {
    UpdateInput();
    ClearDrawScreen();
    DrawWorld();
    player_->DeathFadeStep();
    UpdateCamera(player_->X(), player_->Y(), player_->Z());
    const int before = screenFade;
    screenFade += 3;
    if (before >= 252) break;
    DrawFadeBox(screenFade);
    EndFrame();
  }
  screenFade = 255;
  DrawFadeBox(255);
}

void CGame::PrepareRetry() {
  player_->Reset(true);
  currentScore = stageStartScore;
  if (stageStartScore > highScore) highScore = stageStartScore;
  // Stage 0 offers no weapons: its weapon select would be an empty screen.
  const int stage = StageNumber();
  if (stage != 0) RunWeaponSelectFor(stage);
  // The clock starts again after the weapon select, whose frames are not play.
  playClock = 0;
  playClockRunning = true;
}

void CGame::LoadNextMap() {
  player_->Restart();
  // The gauge's boss belongs to the manager that goes now; a boss map starts it again.
  player_->Hud().HideBossGauge();
  scenarios_->DropScenario();
  objects_ = std::make_unique<CObjectManager>(player_.get(), this);
  // No object or scenario picture of the old map is left to refer to what is reloaded.
  if (!ReloadChangedContent().reloaded.empty()) player_->FindOwnPresets();
  // The old map stays alive until the new one is built (it may hold the arrival record).
  const std::optional<jumpRecord> arrival = arrival_;
  ReleasePreparedGraphs();  // pictures the last map prepared and did not show
  std::unique_ptr<CMap> next = std::make_unique<CMap>(*this, mapName_, arrival ? &*arrival : nullptr);
  map_ = std::move(next);
  PrepareObjectScenarios();
  ++mapLoads_;
  // The old map's models and the new one's decoding buffers are gone: their heap pages go back.
  platform::TrimHeap();
}

void CGame::PrepareObjectScenarios() {
  // Objects start scripts by touching the player (ItemKind::Scenario, script number in item
  // parameter 1), in the middle of play: their messages are rasterised now, while the
  // screen is black. Scripts prepared for this stage set already cost a lookup per character.
  std::vector<int> numbers;
  for (const std::vector<objectPreset>* presets : {&CommonPresets(), &StagePresets()}) {
    for (const objectPreset& preset : *presets) {
      for (const objectMotion& motion : preset.motions) {
        if (motion.itemKind == ItemKind::Scenario && motion.itemP1 != 0) numbers.push_back(motion.itemP1);
      }
    }
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  // Their pictures are decoded now too: the first frame of a script shows several at once.
  for (int number : numbers) PrepareScenario(number);
}

std::unique_ptr<CScene> CGame::EndScene() {
  if (GetCurrentBGMHandle() != -1) StopBGM();
  WriteSaveData(StageNumber());
  switch (exitCode_) {
    case kExitGameOver:
      screenFade = 255;
      return MakeScene(SceneId::GameOver);
    case kExitEnding:
      screenFade = 255;
      return MakeScene(SceneId::Ending);
    default:
      return MakeScene(SceneId::Title);
  }
}

void CGame::RequestResult() {
  resultRequested_ = true;
  if (player_->SpecialMusic()) player_->ResumeSpecialMusic();
}

void CGame::LeaveToTitle() {
  exitCode_ = kExitTitle;
  leaving_ = true;
}

void CGame::DeveloperChord() {
  for (int key : kChordKeys) {
    if (!CheckHitKey(key)) return;
  }
  if (GetButton(gameButton::Button3) == 0) return;
  if (Pressed(gameButton::Decide)) {
    player_->AddHealth(100);
    player_->AddMagic(1000);
    player_->AddAmmo(100);
    player_->AddLives(10);
  }
  if (Pressed(gameButton::Cancel)) player_->AddHealth(-100);
  if (Pressed(gameButton::Button2)) {
    if (CObject* boss = map_->SlotObject(0)) {
      const int reaction = ApplyDamage(*boss, 0, true, true, true, true);
      if (reaction != -1) ChangeMotion(*boss, reaction);
    }
  }
}

void CGame::ReloadKey() {
  const bool down = CheckHitKey(KEY_INPUT_F5) != 0;
  const bool pressed = down && !reloadKeyDown_;
  reloadKeyDown_ = down;
  if (!pressed || leaving_ || mapChangePending_ || retry_) return;
  jumpRecord here;
  here.targetMap = mapName_;
  here.arrivalX = player_->X();
  here.arrivalY = player_->Y();
  here.arrivalZ = player_->Z();
  const CameraState& camera = GetCameraState();
  here.cameraX = camera.focusX;
  here.cameraY = camera.focusY;
  here.cameraZ = camera.pointZ;
  here.arrivalFacing = player_->Facing();
  LogInfo("F5: %s is entered again with what changed in the data folder", mapName_.c_str());
  RequestMapJump(here);
}

void CGame::WriteTrace() const {
  if (!PlayTraceOpen()) return;
  traceRecord r;
  r.frame = FrameCount();
  r.mapName = map_->Name();
  r.x = player_->X();
  r.y = player_->Y();
  r.z = player_->Z();
  r.vx = player_->Vx();
  r.vy = player_->Vy();
  r.motion = static_cast<int>(player_->Motion());  // the content's motion number
  r.motionFrame = player_->CellIndex();
  r.health = player_->Health();
  r.magic = player_->Magic();
  r.ammunition = player_->Ammo();
  r.lives = player_->Lives();
  r.score = currentScore;
  r.objects = objects_->Count();
  WritePlayTrace(r);
}

// CObjectWorld.

floorHit CGame::FloorProbe(float x, float y, float z, float dy) { return map_->FloorProbe(x, y, z, dy); }

bool CGame::CeilingProbe(float x, float y, float z, float length) { return map_->CeilingProbe(x, y, z, length); }

bool CGame::SideProbe(float x, float y1, float y2, float z, float reach) {
  return map_->SideProbe(x, y1, y2, z, reach);
}

void CGame::CameraPoint(float* x, float* y, float* z) const { CMap::CameraPoint(x, y, z); }

void CGame::ShakeCamera(int range, int base, int frames) { ::vq::ShakeCamera(range, base, frames); }

void CGame::AddScore(int points) {
  currentScore = AddToScore(currentScore, points);
  if (currentScore > highScore) highScore = currentScore;
}

void CGame::StartScenario(int number, bool flag) { scenarios_->CallScenario(number, flag); }

float CGame::SeVolumeFactor() const { return static_cast<float>(settings.seVolume); }

float CGame::VoiceVolumeFactor() const { return static_cast<float>(settings.voiceVolume); }

// CMapHost.

void CGame::PlayerPosition(float* x, float* y, float* z) const {
  *x = player_->X();
  *y = player_->Y();
  *z = player_->Z();
}

void CGame::SetPlayerPosition(float x, float y, float z) { player_->SetPosition(x, y, z); }

void CGame::SetPlayerFacing(int facing) { player_->SetFacing(facing); }

void CGame::SetWater(int value) { player_->SetWater(value); }

void CGame::RunWeaponSelect(int stage) { RunWeaponSelectFor(stage); }

void CGame::StartBossGauge(int bossIndex, objectRef boss) { player_->Hud().StartBossGauge(bossIndex, boss); }

void CGame::RollBossHealth(int health) { player_->Hud().RollFigure(health, kFigureBoss); }

void CGame::SetBossHealth(int health) { player_->Hud().SetFigure(health, kFigureBoss); }

void CGame::HideBossGauge() { player_->Hud().HideBossGauge(); }

void CGame::RequestMapJump(const jumpRecord& record) {
  // A retry already leaves for the stage's first map.
  if (retry_) return;
  mapName_ = record.targetMap;
  arrival_ = record;
  mapChangePending_ = true;
}

int CGame::Difficulty() const { return settings.difficulty; }

// CScenarioHost.

CObject* CGame::MapSlotObject(int slot) { return map_->SlotObject(slot); }

void CGame::SetPlayerHidden(bool hidden) { player_->SetHidden(hidden); }

}  // namespace vq
