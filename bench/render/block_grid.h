#pragma once
// The lit benches' level: a grid of static blocks, ten meshes (the four round
// and square built-ins, each its own mesh on the GPU as a level's props are)
// and ten materials, the camera seeing about half of it. bench_render and the
// peer bench draw the same one.

#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/testing/test_world.h"

inline void AddBlockGrid(TestWorld& tw, int objects) {
  World& w = tw.world();
  std::vector<Mesh*> meshes;
  const char* kinds[] = {"cube", "sphere", "capsule", "cylinder"};
  for (int i = 0; i < 10; ++i) meshes.push_back(w.assets().Add(Mesh::MakeBuiltin(kinds[i % 4])));
  std::vector<Material*> mats;
  for (int i = 0; i < 10; ++i) {
    auto m = std::make_unique<Material>();
    m->color = Color(0.3f + 0.07f * i, 0.5f, 0.9f - 0.06f * i, 1);
    mats.push_back(w.assets().Add(std::move(m)));
  }
  Random rnd(7);
  for (int i = 0; i < objects; ++i) {
    GameObject* go = tw.Create("Block");
    go->isStatic = true;
    int gx = i % 50, gz = i / 50;
    go->transform()->SetPosition(Vector3(-75.0f + gx * 3, rnd.Range(0.0f, 2.0f), -20.0f + gz * 3));
    go->transform()->SetEulerAngles(Vector3(0, rnd.Range(0.0f, 360.0f), 0));
    int mesh = i % 10;
    go->AddComponent<MeshFilter>()->mesh = meshes[mesh];
    go->AddComponent<MeshRenderer>()->materials = {mats[(mesh + (i / 700) % 2) % 10]};
  }
}
