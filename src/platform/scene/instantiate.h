#pragma once
// Copies of live objects and templates. References inside the copied tree
// point into the copy; references outside it stay as they were.

#include <memory>
#include <vector>

class World;
class GameObject;
class Transform;

// Copies src and its children without registering them (scene building).
GameObject* CloneStaged(World& world, GameObject* src, std::vector<std::unique_ptr<GameObject>>& out,
                        std::vector<GameObject*>& order);
// Instantiate: the copy lives in the active scene and wakes at once.
GameObject* CloneObjectTree(World& world, GameObject* src, Transform* parent);
