#pragma once
// A reference to a live object that may be held across frames. The object manager
// reuses a removed object's storage at once, so a plain pointer can come to name the
// next object spawned there; a reference also keeps the object's id and reads as none
// as soon as that object is removed. A reference must not outlive the manager that
// owns the object (its storage goes with the manager).
#include <cstdint>

#include "object/object.h"

namespace vq {

struct objectRef {
  CObject* object = nullptr;
  std::uint32_t id = 0;
};

inline objectRef MakeRef(CObject* object) { return object != nullptr ? objectRef{object, object->id} : objectRef{}; }

// The referenced object, or nullptr when it was removed (even if its storage now holds
// another object) or the reference is none.
inline CObject* Resolve(const objectRef& ref) {
  return ref.object != nullptr && ref.id != 0 && ref.object->id == ref.id ? ref.object : nullptr;
}

}  // namespace vq
