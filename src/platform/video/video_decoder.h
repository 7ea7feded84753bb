#pragma once
// Reads a video file frame by frame into RGBA pixels with FFmpeg. No FFmpeg
// type leaves this header; the player asks for "the frame at time t".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VideoDecoder {
 public:
  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Decodes the bytes of a video file; `name` (its path) chooses the container.
  bool Open(const std::string& name, std::vector<unsigned char> bytes, std::string& error);
  void Close();
  bool isOpen() const;
  // Decodes up to the last frame shown at or before t (seconds). True when
  // a new picture is in pixels(). Sets ended() once no frame is left.
  bool AdvanceTo(double t, std::string& error);
  bool Rewind(std::string& error);
  bool ended() const { return ended_; }

  int width() const { return width_; }
  int height() const { return height_; }
  double duration() const { return duration_; }  // seconds, best estimate
  double frameRate() const { return frameRate_; }
  double frameTime() const { return frameTime_; }                 // start of the picture shown
  long frame() const { return frame_; }                           // index of the picture shown; -1 before the first
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // width * height * 4, RGBA, top row first

  struct Impl;  // FFmpeg's state; public so the read callbacks can reach it

 private:
  bool DecodeNext(std::string& error);  // one more frame into pending
  std::unique_ptr<Impl> impl_;
  int width_ = 0, height_ = 0;
  double duration_ = 0, frameRate_ = 0, frameTime_ = 0;
  long frame_ = -1;
  bool ended_ = false;
  std::vector<uint8_t> pixels_;
};
