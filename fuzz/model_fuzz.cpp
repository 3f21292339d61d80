// Model loading through our loader (limits, pre-scan, import, conversion) on arbitrary
// files. The first byte picks the kind (.gltf, .glb, .x); the rest is the file. A part after
// "\n--bin--\n" is written as "m.bin" beside it, the buffer a glTF names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/graphics3d.h"
#include "platform/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vq::fuzz::DataRoot();
  if (size < 1) return 0;
  static const char* const kExtensions[] = {"gltf", "glb", "x"};
  const std::string ext = kExtensions[data[0] % 3];
  std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = file.find("\n--bin--\n");
  if (split != std::string::npos) {
    vq::fuzz::WriteDataFile("data/model/m.bin", std::string_view(file).substr(split + 9));
    file.resize(split);
  } else {
    vq::fuzz::RemoveDataFile("data/model/m.bin");
  }
  vq::fuzz::WriteDataFile("data/model/m." + ext, file);
  const int model = vq::MV1LoadModel(("data\\model\\m." + ext).c_str());
  if (model >= 0) {
    const int frames = vq::MV1GetFrameNum(model);
    for (int f = 0; f < frames && f < 8; ++f) vq::MV1GetFramePosition(model, f);
    vq::MV1SetupCollInfo(model, -1, 4, 4, 4);
    vq::MV1CollCheck_Line(model, -1, vq::VGet(0, 100, 0), vq::VGet(0, -100, 0));
    vq::MV1DeleteModel(model);
  }
  return 0;
}
