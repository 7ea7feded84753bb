#pragma once
// Reading and writing a component's reflected fields as JSON, the way the
// in-game inspector edits them: the registry's writer shows a field, its
// reader takes an edited value back. No per-class code.

#include <nlohmann/json.hpp>
#include <string>

class World;
class Component;

// The field's current value (null when the class or field is unknown).
nlohmann::json InspectField(World& world, const Component* c, const std::string& field);
// Reads value into the field; false with a reason for unknown, read-only or
// ill-typed values (the field then keeps its value).
bool EditField(World& world, Component* c, const std::string& field, const nlohmann::json& value, std::string& error);
