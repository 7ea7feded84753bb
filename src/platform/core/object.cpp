/*
 * Gives each object a shared handle that outlives it, so references can tell that their target is
 * gone, and supplies readable type names for lookups and error texts.
 */
#include "platform/core/object.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/reflect/registry.h"

std::string DemangledTypeName(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string result = (status == 0 && out) ? out : mangled;
  // The demangler allocates its result with malloc, so it is released with free, which also
  // accepts null.
  std::free(out);
  return result;
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()) { handle_->object = this; }

Object::~Object() { KillHandle(); }

// Clears only the pointer; the handle itself lives on while a Ref shares it.
void Object::KillHandle() {
  if (handle_) handle_->object = nullptr;
}

std::string Object::TypeName() const {
  if (const ClassInfo* info = Registry::Default().FindByType(typeid(*this))) return info->name;
  return DemangledTypeName(typeid(*this).name());
}

void ThrowMissingReference(const char* typeName, bool wasAssigned) {
  std::string type = DemangledTypeName(typeName);
  if (wasAssigned)
    throw MissingReferenceError("The " + type + " reference has been destroyed but is still being accessed");
  throw MissingReferenceError("The " + type + " reference is not assigned");
}
