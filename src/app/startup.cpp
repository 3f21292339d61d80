#include "app/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/config.h"
#include "core/exit.h"
#include "core/frame.h"
#include "core/input.h"
#include "app/autopilot.h"
#include "app/options.h"
#include "app/scene_loop.h"
#include "archive/rc4.h"
#include "core/safe_write.h"
#include "core/save.h"
#include "core/scene_links.h"
#include "core/sintable.h"
#include "define/macro.h"
#include "define/sound_lists.h"
#include "game/content_watch.h"
#include "game/game.h"
#include "game/play_trace.h"
#include "game/stage_names.h"
#include "object/object_preset.h"
#include "platform/file.h"
#include "platform/graphics3d.h"
#include "platform/log.h"
#include "platform/memory_use.h"
#include "platform/movie.h"
#include "platform/platform.h"
#include "platform/random.h"
#include "scenes/game_over.h"
#include "scenes/logo.h"
#include "scenes/omake.h"
#include "scenes/opening.h"
#include "scenes/option.h"
#include "scenes/stage_select.h"
#include "scenes/title.h"
#include "stage/camera.h"
#include "stage/map.h"

namespace vq {
namespace {

void OnExit() {
  FinishInputRecording();
  ClosePlayTrace();
  PlatformEnd();
}

// The executable's folder becomes the working directory: every content path is relative.
bool EnterDirectory(const std::string& dataDir) {
  std::error_code error;
  std::filesystem::path folder;
  if (!dataDir.empty()) {
    folder = dataDir;
  } else {
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return false;
    folder = exe.parent_path();
  }
  std::filesystem::current_path(folder, error);
  if (error) {
    LogError("cannot enter the folder \"%s\": %s", folder.c_str(), error.message().c_str());
    return false;
  }
  return true;
}

// Beside an installed game: the game keeps its settings, save and screenshots in the
// user's data folder even when it could write its own folder (run by root, say).
constexpr const char* kInstalledMarker = "installed-game.txt";

std::string UserDataFolderPath() {
  // The XDG base directory rules: a relative XDG_DATA_HOME is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/quellvarinostrade";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/quellvarinostrade";
  return {};
}

// Writable for this user and by its mode (a folder made read-only stays so for root too).
bool GameFolderWritable() {
  struct stat status {};
  return access(".", W_OK) == 0 && stat(".", &status) == 0 && (status.st_mode & 0222) != 0;
}

// config.ini, the save file and screenshots go to the game's folder when it may be written,
// else (an installed game) to the user's data folder, which is seeded once with the game
// folder's config.ini and save file so that they are read from there first.
void ChooseUserDataFolder() {
  std::error_code error;
  const std::string gameFolder = std::filesystem::current_path(error).string();
  const bool installed = std::filesystem::exists(kInstalledMarker, error);
  if (!installed && GameFolderWritable()) {
    LogInfo("settings, save and screenshots are kept in the game's folder \"%s\"", gameFolder.c_str());
    return;
  }
  const std::string folder = UserDataFolderPath();
  if (folder.empty()) {
    LogWarning("neither XDG_DATA_HOME nor HOME is set: settings and progress are kept in \"%s\" if it may be written",
               gameFolder.c_str());
    return;
  }
  std::filesystem::create_directories(std::filesystem::path(folder) / "data", error);
  if (error) {
    LogError("cannot create the folder \"%s\" for settings and progress: %s", folder.c_str(), error.message().c_str());
    return;
  }
  for (const char* file : {"config.ini", "data/savedata.dat"}) {
    const std::filesystem::path mine = std::filesystem::path(folder) / file;
    if (!std::filesystem::exists(mine, error) && std::filesystem::is_regular_file(file, error)) {
      std::filesystem::copy_file(file, mine, error);
      if (error) LogWarning("cannot copy \"%s\" to \"%s\": %s", file, mine.c_str(), error.message().c_str());
    }
  }
  SetUserDataFolder(folder);
  LogInfo("settings, save and screenshots are kept in the user's folder \"%s\" (%s)", folder.c_str(),
          installed ? "an installed game" : "the game's folder may not be written");
}

void RegisterScenes() {
  RegisterScene(SceneId::Opening, [](int) -> std::unique_ptr<CScene> { return std::make_unique<COpening>(); });
  RegisterScene(SceneId::Title, [](int) -> std::unique_ptr<CScene> { return std::make_unique<CTitle>(); });
  RegisterScene(SceneId::Game, [](int stage) -> std::unique_ptr<CScene> { return std::make_unique<CGame>(stage); });
  RegisterScene(SceneId::Option, [](int) -> std::unique_ptr<CScene> { return std::make_unique<COption>(); });
  RegisterScene(SceneId::StageSelect, [](int) -> std::unique_ptr<CScene> { return std::make_unique<CStageSelect>(); });
  RegisterScene(SceneId::Omake, [](int) -> std::unique_ptr<CScene> { return std::make_unique<COmake>(); });
  RegisterScene(SceneId::GameOver, [](int) -> std::unique_ptr<CScene> { return std::make_unique<CGameOver>(); });
  RegisterScene(SceneId::Ending, [](int) -> std::unique_ptr<CScene> { return std::make_unique<CEnding>(); });
}

}  // namespace

int SetupPlatform() {
  SetMainWindowText("VellmoraII Quellvarinostrade ver.1.01");
  if (settings.fullScreen) {
    // The 800 x 480 picture on an 800 x 600 mode: letterboxed with 60-line bands, or stretched.
    if (settings.cinemaScope) {
      SetGraphDisplayArea(0, -60, 800, 540);
    } else {
      SetGraphDisplayArea(0, 0, 800, 480);
    }
    ChangeWindowMode(false);
    SetGraphMode(800, 600, 32, 60);
  } else {
    ChangeWindowMode(true);
    SetGraphMode(800, 480, 32, 60);
  }
  SetWaitVSyncFlag(settings.vsync == 1);
  SetRenderScale(settings.renderScale);
  SetAlwaysRunFlag(true);
  if (PlatformInit() == -1) return -1;
  SetUseZBuffer3D(true);
  SetWriteZBuffer3D(true);
  SetBackgroundColor(0, 0, 0);
  SetArchiveExtension("dat");
  SetArchiveKeyString(MakeArchiveKeyString().c_str());
  // Without its content the game would run on nothing: say so and end.
  std::string why;
  if (!CheckContentFolder("data", why)) {
    LogError("the game's content cannot be read: %s", why.c_str());
    ShowMessageBox("エラー", "ゲームのデータを読み込めません。\n" + why);
    return -1;
  }
  // The icon is content like any other picture, so it is set once the archives can be read.
  SetWindowIcon(kWindowIconPath);
  if (settings.fullScreen) {
    // The 3D picture keeps its proportions on the 600-line mode and is centred in the 480 lines drawn.
    SetCameraDotAspect(0.8f);
    SetDrawArea(0, 0, 800, 480);
    SetCameraScreenCenter(400.0f, 240.0f);
  }
  return 0;
}

int RunGame(int argc, char** argv) {
  std::string error;
  const std::optional<launchOptions> parsed = ParseLaunchOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), LaunchOptionsHelp());
    return 2;
  }
  const launchOptions& options = *parsed;
  if (options.showHelp) {
    std::fputs(LaunchOptionsHelp(), stdout);
    return 0;
  }
  platform::TuneHeap();
  // Ctrl+C and a kill end the game the way closing the window does.
  CatchTerminationSignals();
  if (options.verbose) SetLogLevel(LogLevel::Debug);
  if (options.seed) SRand(*options.seed);
  SetBackendKind(options.headless ? BackendKind::Headless : BackendKind::Sdl);
  FrameHooks().exitAfterFrames = options.frames;
  for (const screenshotRequest& shot : options.screenshots) FrameHooks().screenshots.push_back({shot.frame, shot.path});
  SetScreenshotSize(options.screenshotWidth, options.screenshotHeight);

  SetExitHandler(OnExit);
  // Paths of the options are absolute already, taken from the folder the game was started in.
  if (!options.tracePath.empty() && !OpenPlayTrace(options.tracePath)) ExitGame(-1);
  if (!EnterDirectory(options.dataDir)) ExitGame(-1);
  ChooseUserDataFolder();
  // Temporaries of writes a crash interrupted hold nothing the real files lack.
  for (const char* path : {kConfigPath, kSavePath}) {
    std::string fsPath;
    if (ResolvePlainPath(path, fsPath)) RemoveStaleTemporary(fsPath);
  }
  if (!options.recordPath.empty() && !StartInputRecording(options.recordPath)) ExitGame(-1);
  if (!options.replayPath.empty() && !StartInputReplay(options.replayPath)) ExitGame(-1);

  // Each step logs what it did (--verbose), so the order of start-up can be followed.
  // The play state starts from its defaults; config.ini and the save file fill it in.
  session.Reset();
  ReadConfig(kConfigPath, 0);
  LogInfo("start-up: settings read");
  if (SetupPlatform() == -1) ExitGame(-1);
  PrepareMoviePlayback();  // the opening movie follows the logo
  LogInfo("start-up: platform set up");
  if (options.stage >= 0) {
    // A stage the content does not have would be an empty map with no way out.
    const std::string firstMap = CMap::FilePath(FirstMapOfStage(options.stage));
    if (FileRead_size(firstMap.c_str()) < 0) {
      LogError("--stage %d: this content has no stage %d (%s is missing)", options.stage, options.stage,
               firstMap.c_str());
      ExitGame(-1);
    }
  }
  // Full screen loses the projection when the window is deactivated; re-apply it on return.
  if (settings.fullScreen) SetActiveStateChangeCallBackFunction(CameraActiveStateCallback, nullptr);
  // Strings are classified as code page 932 by the text and file code itself, so the
  // process locale is left alone.
  BuildSinTable();
  ReadConfig(kConfigPath, 1);
  LogInfo("start-up: button assignments read");
  LoadObjectDefinitions(-1);
  LogInfo("start-up: %zu common object definitions", CommonPresets().size());
  LoadCameraTypes("data\\define\\camtype.prs");
  ApplyCameraType(0);
  LogInfo("start-up: camera types read, type %d applied", GetCameraState().currentType);
  LoadBGMList(bgmOpening::OnFirstPlay);
  LogInfo("start-up: %zu BGM pieces listed", BGMList().size());
  LoadMacros();
  LogInfo("start-up: %zu sprite macros", MacroCount());
  if (options.watch) {
    if (GetLogLevel() < LogLevel::Info) SetLogLevel(LogLevel::Info);
    EnableContentWatch(true);
  }
  ResetInput();
  LoadSaveData();
  LogInfo("start-up: progress read (high score %d, stage %d)", highScore, stageReached);
  RegisterScenes();
  // The autopilot answers every input poll until the title comes back after the game's end.
  static CAutopilot autopilot(options.autoplayCareless ? CAutopilot::Mode::Careless : CAutopilot::Mode::Clear);
  if (options.autoplay) {
    SetPadSource([] {
      const std::uint32_t word = autopilot.Next();
      if (autopilot.Finished()) {
        LogInfo("autoplay: frame %lld: back on the title after the game; ending", FrameCount());
        ExitGame(0);
      }
      return word;
    });
  }
  LogInfo("start-up: first scene");
  platform::TrimHeap();  // the buffers of start-up's decoding are gone
  platform::LogMemoryCheckpoint("start-up");
  // --stage skips the front end: the stage starts at once (with its weapon select).
  if (options.stage >= 0) RunSceneLoop(MakeScene(SceneId::Game, options.stage));
  RunSceneLoop(std::make_unique<CLogo>());
}

}  // namespace vq
