#pragma once
// Object definitions: the read-only description of one kind of object, read from
// "data\object\<name>.srb", and the two sets they are loaded in (common and stage).
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vq {

// Limits of a definition. Data past a limit is dropped with a warning naming the
// file, section and key.
inline constexpr int kMaxCells = 128;
inline constexpr int kMaxMotions = 50;
inline constexpr int kMaxAnimeCells = 48;
inline constexpr int kMaxSpawnEntries = 100;
inline constexpr int kMaxSounds = 10;
inline constexpr int kMaxVoices = 10;
inline constexpr int kMaxListLines = 100;
// Facing and movement delays of a link, frames (10 s): a child keeps a ring of delay + 1
// entries, made at every spawn.
inline constexpr int kMaxLinkDelay = 600;
// Cell width and height of a 2D object, pixels (the largest picture side).
inline constexpr int kMaxCellSide = 8192;
// Centre and half sizes of a hit, attack or item box, units: edges stay within +-2^21.
inline constexpr int kMaxBoxValue = 1 << 20;

// Angle conversion of definition files: degrees to radians, negated, in single precision.
inline float DefinitionAngle(float degrees) { return degrees * 3.1415927f * -0.0055555557f; }
// 1000 degrees marks "use the movement angle" (or "random" for an initial angle); it is
// compared after conversion.
inline const float kSpecialAngle = DefinitionAngle(1000.0f);  // -17.453293
inline bool IsSpecialAngle(float radians) { return radians == kSpecialAngle; }

struct objectPreset;

// One object a motion spawns (callobject_k), or a hit spawn (atk_hit_call,
// damage_hit_call, which use `enabled` instead of the trigger frame).
struct spawnEntry {
  bool enabled = false;
  int frame = 0;
  const objectPreset* preset = nullptr;  // none when the name was not found
  int motion = 0;
  int positionMode = 0;  // 0 absolute, 1 relative to the spawner, 2 from the camera
  float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
  int lifetime = 0;    // frames; 0 = unlimited
  int facingMode = 0;  // 0 right, 1 left, 2 the spawner's facing
  bool keepAlive = false;
  float angle = 0.0f;  // radians; kSpecialAngle = the spawner's movement angle
};

// How a spawned child is linked to its spawner (callobject_state_k). Rule values:
// 1 parent to child, 2 child to parent, 3 both ways.
struct linkEntry {
  bool linked = false;
  bool followFacing = false;
  int facingDelay = 0;  // frames
  int hitStopRule = 0, damageRule = 0, deathRule = 0;
  bool followX = false;
  float factorX = 0.0f;  // read, never used
  bool followY = false;
  float factorY = 0.0f;   // read, never used
  int movementDelay = 0;  // frames
};

struct spawnCall {
  spawnEntry entry;
  linkEntry link;
};

struct soundEntry {
  int handle = -1;
  int volume = 0;
  int frame = 0;
  int playType = 1;  // 1 once in the background, 3 looping
  bool positional = false;
  float radius = 0.0f;  // full-volume radius
  float fade = 0.0f;    // fade length beyond the radius
};

// What touching an item box does, by the box's item kind; p1, p2 and p3 are the item
// parameters. The values are the content's; any other kind does nothing.
enum class ItemKind : int {
  Supply = 1,       // the supply p1 names (ItemSupply)
  Teleport = 2,     // moves the player as p1 says (TeleportMode)
  Scenario = 10,    // starts scenario script p1, with its flag when p2 is 0
  CameraShake = 12  // amplitude p1 / 2 both ways for p2 frames
};
// The supplies of ItemKind::Supply (p1); any other value gives nothing.
enum class ItemSupply : int {
  Ammo1 = 0,
  Ammo5 = 1,
  Ammo20 = 2,
  Ammo100 = 3,
  Health25 = 5,
  Health50 = 6,
  Health100 = 7,
  Magic250 = 9,
  Magic500 = 10,
  Magic1000 = 11,
  OwnHP8 = 96,  // the item object's own HP + 8, up to its preset's HP
  ExtraLife = 97,
  StageGoal = 99,  // clears the stage and ends time-slowing
};
// The moves of ItemKind::Teleport (p1); any other value does nothing.
enum class TeleportMode : int {
  ToPoint = 0,  // to x = p2, y = p3
  Ahead = 1,    // p2 ahead of the item, at its y + p3, unless a wall is between or the player is invincible
};

struct objectMotion {
  // Sequencing: 0 jump to motionjump, 1 loop, 2 next motion, 9 end the object.
  int loopstate = 0;
  int motionjump = 0;

  // 3D animation (frames of the model's animation; speed per game frame).
  float animStart = 0.0f, animEnd = 0.0f, animSpeed = 0.0f;
  // 2D animation.
  int animeInterval = 0;
  int animeTotal = 0;
  std::array<int, kMaxAnimeCells> anime{};

  bool watchTarget = false;
  bool turn = false;
  bool scaleEnabled = false;
  float scaleXStart = 0.0f, scaleXStep = 0.0f;
  int scaleXSquared = 0;
  float scaleYStart = 0.0f, scaleYStep = 0.0f;
  int scaleYSquared = 0;
  float rotationStart = 0.0f, rotationStep = 0.0f;  // radians, radians per frame
  bool rotationContinue = false;

  float moveX = 0.0f, moveY = 0.0f;        // units per frame
  float gravityX = 0.0f, gravityY = 0.0f;  // units per frame per frame
  bool randomMove = false;
  int randomXMin = 0, randomXMax = 0, randomYMin = 0, randomYMax = 0;  // hundredths

  // Vector movement: mode 0 off, 1 aim at the player, 2 spin, 3 fixed point,
  // 4 near the player, 5 near the parent, 6 pull towards the player.
  int vectorMode = 0;
  float turnLimit = 0.0f;     // radians
  float initialAngle = 0.0f;  // radians; kSpecialAngle = random
  int retargetInterval = 0;   // frames
  float baseSpeed = 0.0f, acceleration = 0.0f, speedLimit = 0.0f;
  float turnRate = 0.0f;  // radians per frame
  bool rotatePicture = false;
  int targetX = 0, targetY = 0;

  bool collisionBottom = false, collisionTop = false, collisionSide = false;
  bool jumpOnGround = false, jumpOnTop = false, jumpOnSide = false;
  int groundMotion = 0, topMotion = 0, sideMotion = 0;
  float slide = 0.0f;  // carry factor of a solid-floor collision model

  // Attack box: a rectangle, or a rotating line.
  bool atkEnabled = false;
  bool atkLine = false;
  int atkLeft = 0, atkLower = 0, atkRight = 0, atkUpper = 0;
  int lineX = 0, lineY = 0, lineLength = 0;
  float lineStart = 0.0f, lineTurn = 0.0f;  // radians; lineStart kSpecialAngle = movement angle
  int atkDamage = 0;
  int atkFirstFrame = 0;
  int atkMode = 0, atkStun = 0, atkInvincible = 0;  // atkInvincible: multi-hit interval of friendly objects
  float knockVx = 0.0f, knockVy = 0.0f, knockAx = 0.0f, knockAy = 0.0f;
  bool atkSound = false;
  bool atkHitJump = false;
  int atkHitMotion = 0;
  spawnEntry atkHitCall;

  // Hit box.
  bool hitEnable = false;
  int damageEnable = 0;  // 0 armoured, 1 takes damage, 2 reacts without losing HP
  int hitRockLength = 0;
  bool damageHitJump = false;
  int damageHitMotion = 0;
  spawnEntry damageHitCall;
  int hitLeft = 0, hitLower = 0, hitRight = 0, hitUpper = 0;

  // Item box.
  bool itemEnabled = false;
  int itemLeft = 0, itemLower = 0, itemRight = 0, itemUpper = 0;
  ItemKind itemKind{};
  bool itemHitJump = false;
  int itemHitMotion = 0;
  int itemP1 = 0, itemP2 = 0, itemP3 = 0;

  std::vector<spawnCall> calls;  // callobject_total entries

  // Drawing effect: blend mode of the drawing platform, value start and step per frame.
  bool effectEnabled = false;
  int blendMode = 0, effectStart = 0, effectStep = 0;

  int soundTotal = 0;
  std::array<soundEntry, kMaxSounds> sounds{};

  bool voiceEnabled = false;
  int voiceVolume = 0, voiceSkip = 0, voiceFrame = 0;
  int voiceCount = 0;
  std::array<int, kMaxVoices> voices{};  // sound handles
};

struct frameOrder {
  int frame = 0;
  float z = 0.0f;
};

struct objectPreset {
  std::string name;
  int fulcrum = 0;  // 1: the position is the foot point (bottom centre); 0: the centre
  int HP = 0;
  int SCORE = 0;

  std::array<int, kMaxCells> cells;  // graphic handles; cell = row * columns + column
  int columns = 0, rows = 0;
  float cellWidth = 0.0f, cellHeight = 0.0f;
  float halfWidth = 0.0f, halfHeight = 0.0f;

  bool is3D = false;
  int model = -1;
  float modelScale = 1.0f;
  std::vector<frameOrder> frameDrawOrder;  // greatest z first

  int collisionModel = -1;
  bool collisionFloor = false, collisionWall = false, collisionCeiling = false;

  int probeLow = 0, probeHigh = 0;  // side probe heights relative to the position

  int motionDead = 0;
  int motionTotal = 0;
  int slowMagicResist = 0;            // 0 stopped by time-slowing, 2 slowed, others unaffected
  std::vector<objectMotion> motions;  // motionTotal entries

  // Limits warnings at run time to one per preset.
  mutable bool warnedBadMotion = false;

  objectPreset() { cells.fill(-1); }
};

// Loads a set of object definitions with its textures, sounds and voices:
// -1 the common set ("data\define\obj_common.txt"), N the stage set of stage N
// ("data\define\obj_<N>.txt"). A stage set that is already loaded is kept.
void LoadObjectDefinitions(int set);
// Loads the common set and the stage set loaded now again, with their resources (content
// reload). Presets found before stay readable but are no longer registered: call it when
// no live object refers to them.
void ReloadObjectDefinitions();

// The preset registered under name; null (after an error message) when none is.
const objectPreset* FindPreset(const std::string& name);
// The same lookup without the error message.
const objectPreset* LookupPreset(const std::string& name);

// The stage set loaded now; -1 before any.
int LoadedStageSet();

// The presets of the common set and of the stage set.
const std::vector<objectPreset>& CommonPresets();
const std::vector<objectPreset>& StagePresets();

// Releases every preset and the registry (the models of the presets are deleted) and
// forgets the loaded stage set. For program end and tests.
void ClearObjectDefinitions();

// Reads one preset from a definition file (no texture, sound or voice loading).
// Spawn entries are resolved with FindPreset.
void ReadObjectPreset(const std::string& name, objectPreset& preset);

}  // namespace vq
