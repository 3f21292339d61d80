#pragma once
// The development trace of stage play: one CSV line per played frame with the player's
// state, for comparing runs and checking replays.
#include <cstdio>
#include <string>

namespace vq {

struct traceRecord {
  long long frame = 0;  // the frame's number (FrameCount): the line of its pad word in a recording
  std::string mapName;
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0;
  int motion = 0;
  int motionFrame = 0;  // cell index within the motion
  int health = 0, magic = 0, ammunition = 0, lives = 0;
  int score = 0;
  int objects = 0;  // live objects of the map
};

inline constexpr const char* kTraceHeader =
    "frame,map,x,y,z,vx,vy,motion,motion_frame,hp,magic,ammo,lives,score,objects";

// The process-wide trace file. Opened once (--trace); when none is open, Write does nothing.
// The path is taken as given (start-up makes a relative path absolute before it changes
// the working directory). Returns false, with a log line, when the file cannot be created
// or is a folder, block device or socket; a FIFO is opened after a warning that start-up
// waits for its reader; a character device (/dev/null, a terminal) is written as a file.
// A write or the final flush that fails (a full disk) is logged once, ends the trace and
// makes the exit status 1 (MarkOutputFailed).
bool OpenPlayTrace(const std::string& path);
void ClosePlayTrace();
bool PlayTraceOpen();
void WritePlayTrace(const traceRecord& record);
// The CSV line of a record, without the line end.
std::string FormatTraceLine(const traceRecord& record);

}  // namespace vq
