#pragma once
// Frame and physics-step timing. The world writes it; behaviours read it
// (and may set timeScale). Inside FixedUpdate, deltaTime reads fixedDeltaTime.

class Time {
 public:
  float deltaTime = 0;  // scaled, clamped by maximumDeltaTime
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float fixedUnscaledDeltaTime = 0.02f;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  float smoothDeltaTime = 0;
  double time = 0;  // game seconds since start (scaled), survives loads
  double unscaledTime = 0;
  double fixedTime = 0;
  double realtimeSinceStartup = 0;
  double timeSinceLevelLoad = 0;
  int frameCount = 0;
  bool inFixedTimeStep = false;
};
