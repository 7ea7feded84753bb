/*
 * Decodes the video stream of a file held in memory into RGBA pictures with FFmpeg. Open builds
 * the reader, demuxer and decoder inside Impl, and Close tears them down, also after an Open that
 * failed halfway. AdvanceTo is given a time and pulls pictures from DecodeNext, which keeps one
 * converted picture waiting in Impl until it is due; only then does it reach pixels_. Rewind
 * returns to the start without opening the file again. A null impl_ means that nothing is open.
 */
#include "platform/video/video_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/core/error_text.h"

// FFmpeg holds this object's address as the reader's opaque pointer, so it must not move while the
// file is open.
struct VideoDecoder::Impl {
  // The whole file, handed to FFmpeg through our own reader: the demuxer never opens
  // a path itself, so a playlist or reference file cannot reach past the assets.
  std::vector<unsigned char> bytes;
  // Read position in bytes, kept between 0 and the size of bytes.
  int64_t offset = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  double timeBase = 0;
  // Set once the decoder has been told that no more packets follow. drained means that no further
  // picture will come; Rewind clears both.
  bool flushing = false;
  bool drained = false;
  // The next decoded picture, not yet due.
  bool hasPending = false;
  // In seconds on the stream's own clock, before its start time is taken off.
  double pendingTime = 0;
  std::vector<uint8_t> pending;
};

namespace {
std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  if (av_strerror(code, buf, sizeof buf) < 0) buf[0] = '\0';
  return ErrorText(buf, ("error code " + std::to_string(code)).c_str());
}

constexpr int kIoBufferSize = 64 * 1024;

int ReadPacket(void* opaque, uint8_t* buf, int size) {
  auto& m = *static_cast<VideoDecoder::Impl*>(opaque);
  const int64_t left = static_cast<int64_t>(m.bytes.size()) - m.offset;
  // FFmpeg expects this code at the end of the data, not a count of 0.
  if (left <= 0) return AVERROR_EOF;
  // The last read may be short: with 100 bytes left and 65536 asked for, it returns 100.
  const int n = static_cast<int>(std::min<int64_t>(size, left));
  std::memcpy(buf, m.bytes.data() + m.offset, static_cast<size_t>(n));
  m.offset += n;
  return n;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  auto& m = *static_cast<VideoDecoder::Impl*>(opaque);
  const auto size = static_cast<int64_t>(m.bytes.size());
  int64_t to;
  // AVSEEK_FORCE is a flag mixed into whence, so it is masked off before the comparison.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      // Only the length is asked for here, so the position stays where it is.
      return size;
    case SEEK_SET:
      to = offset;
      break;
    case SEEK_CUR:
      to = m.offset + offset;
      break;
    case SEEK_END:
      to = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  // Landing exactly on the end is allowed, and the next read then reports the end. A refused seek
  // leaves the offset unchanged.
  if (to < 0 || to > size) return AVERROR(EINVAL);
  m.offset = to;
  return to;
}

// Any file a container asks to open beside itself is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char* url, int, AVDictionary**) { return AVERROR(EPERM); }

// The container is the one the file's name says; content that claims to be something
// else (a playlist, a concatenation list) is not probed into.
const AVInputFormat* ContainerFor(const std::string& name) {
  std::string ext;
  // A dot counts only in the last part of the path: clips.v2/intro has no extension and is
  // refused.
  if (auto dot = name.rfind('.'); dot != std::string::npos && name.find('/', dot) == std::string::npos)
    ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::pair<const char*, const char*> kContainers[] = {
      {"mp4", "mp4"}, {"m4v", "mp4"}, {"mov", "mov"}, {"webm", "webm"}, {"mkv", "matroska"}, {"ogv", "ogg"},
  };
  for (const auto& [e, format] : kContainers)
    if (ext == e) return av_find_input_format(format);
  return nullptr;
}

constexpr const char* kAllowedDemuxers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,ogg";
}  // namespace

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() { Close(); }

bool VideoDecoder::isOpen() const { return impl_ != nullptr; }

void VideoDecoder::Close() {
  if (!impl_) return;
  sws_freeContext(impl_->sws);
  av_frame_free(&impl_->frame);
  av_packet_free(&impl_->packet);
  avcodec_free_context(&impl_->codec);
  // With custom I/O this call leaves the reader alone, so io is still ours to free afterwards.
  avformat_close_input(&impl_->format);
  // FFmpeg may have replaced the buffer that Open allocated, and avio_context_free does not free
  // it, so the current one is released through io.
  if (impl_->io) av_freep(&impl_->io->buffer);
  avio_context_free(&impl_->io);
  impl_.reset();
  width_ = height_ = 0;
  frame_ = -1;
  ended_ = false;
  pixels_.clear();
}

bool VideoDecoder::Open(const std::string& name, std::vector<unsigned char> bytes, std::string& error) {
  // An earlier file is given up even if the new one then fails to open.
  Close();
  const AVInputFormat* container = ContainerFor(name);
  if (!container) {
    error = "not a video container the game plays (mp4, m4v, mov, webm, mkv, ogv)";
    return false;
  }
  impl_ = std::make_unique<Impl>();
  Impl& m = *impl_;
  m.bytes = std::move(bytes);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  m.io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 0, &m, ReadPacket, nullptr, Seek) : nullptr;
  m.format = m.io ? avformat_alloc_context() : nullptr;
  if (!m.format) {
    // Once io exists it holds the buffer and Close frees both; before that the buffer has to be
    // freed here.
    if (!m.io) av_free(buffer);
    error = "out of memory";
    Close();
    return false;
  }
  m.format->pb = m.io;
  m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  m.format->io_open = RefuseNestedOpen;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", kAllowedDemuxers, 0);
  int rc = avformat_open_input(&m.format, name.c_str(), container, &options);
  av_dict_free(&options);
  if (rc < 0) {
    // A failed open frees the format context itself.
    error = AvError(rc);
    Close();
    return false;
  }
  if ((rc = avformat_find_stream_info(m.format, nullptr)) < 0) {
    error = "no stream information: " + AvError(rc);
    Close();
    return false;
  }
  m.stream = av_find_best_stream(m.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m.stream < 0) {
    error = "no video stream";
    Close();
    return false;
  }
  AVStream* st = m.format->streams[m.stream];
  const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!dec) {
    error = "no decoder for this video format";
    Close();
    return false;
  }
  m.codec = avcodec_alloc_context3(dec);
  if (!m.codec || avcodec_parameters_to_context(m.codec, st->codecpar) < 0 ||
      (rc = avcodec_open2(m.codec, dec, nullptr)) < 0) {
    error = "cannot start the decoder";
    Close();
    return false;
  }
  // Sanity limits: a broken header must not make us allocate gigabytes.
  if (m.codec->width <= 0 || m.codec->height <= 0 || m.codec->width > 8192 || m.codec->height > 8192) {
    error = "implausible picture size";
    Close();
    return false;
  }
  width_ = m.codec->width;
  height_ = m.codec->height;
  m.timeBase = av_q2d(st->time_base);
  // The average rate is preferred, then the stream's base rate; 25 is used when neither is usable.
  AVRational fr = st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate;
  frameRate_ = fr.num && fr.den ? av_q2d(fr) : 25.0;
  // The stream counts in its own time base, the container in AV_TIME_BASE units: 90000 ticks at
  // 1/90000 make one second.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    duration_ = st->duration * m.timeBase;
  else if (m.format->duration > 0)
    duration_ = m.format->duration / static_cast<double>(AV_TIME_BASE);
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  if (!m.frame || !m.packet) {
    error = "out of memory";
    Close();
    return false;
  }
  // Four bytes per pixel; widening before the multiplication keeps it out of int range.
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  return true;
}

// Loops until one picture is waiting in pending. At the end or on an error it returns false with
// drained set, so later calls return at once. The decoder must be open.
bool VideoDecoder::DecodeNext(std::string& error) {
  Impl& m = *impl_;
  while (!m.drained) {
    int rc = avcodec_receive_frame(m.codec, m.frame);
    if (rc == 0) {
      // The pixel buffers and the converter are sized from width_ and height_, so a picture of
      // another size cannot be taken.
      if (m.frame->width != width_ || m.frame->height != height_) {
        error = "the picture size changed mid-stream";
        m.drained = true;
        return false;
      }
      m.sws = sws_getCachedContext(m.sws, width_, height_, static_cast<AVPixelFormat>(m.frame->format), width_, height_,
                                   AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (!m.sws) {
        error = "cannot convert this pixel format";
        m.drained = true;
        return false;
      }
      m.pending.resize(static_cast<size_t>(width_) * height_ * 4);
      uint8_t* dst[4] = {m.pending.data(), nullptr, nullptr, nullptr};
      int stride[4] = {width_ * 4, 0, 0, 0};
      sws_scale(m.sws, m.frame->data, m.frame->linesize, 0, height_, dst, stride);
      int64_t pts = m.frame->best_effort_timestamp;
      // A picture without a timestamp is timed by its number: after frame_ 49 at 25 a second the
      // next one falls at 50 / 25 = 2 seconds.
      m.pendingTime = pts != AV_NOPTS_VALUE ? pts * m.timeBase : (frame_ + 1) / frameRate_;
      m.hasPending = true;
      av_frame_unref(m.frame);
      return true;
    }
    if (rc == AVERROR_EOF) {
      m.drained = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      error = "decoding failed: " + AvError(rc);
      m.drained = true;
      return false;
    }
    if (m.flushing) {
      m.drained = true;
      return false;
    }
    rc = av_read_frame(m.format, m.packet);
    if (rc < 0) {
      // Any failed read counts as the end of the input.
      avcodec_send_packet(m.codec, nullptr);  // drain what the decoder still holds
      m.flushing = true;
      continue;
    }
    if (m.packet->stream_index == m.stream) {
      int sent = avcodec_send_packet(m.codec, m.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        // A damaged packet: skip it, as players do.
      }
    }
    // Packets of other streams arrive here too and must be released as well.
    av_packet_unref(m.packet);
  }
  return false;
}

bool VideoDecoder::AdvanceTo(double t, std::string& error) {
  if (!impl_) return false;
  Impl& m = *impl_;
  bool changed = false;
  double startTime = 0;
  AVStream* st = m.format->streams[m.stream];
  // Times are measured from the stream's start, so t = 0 shows the first picture even if its
  // timestamp is not zero.
  if (st->start_time != AV_NOPTS_VALUE) startTime = st->start_time * m.timeBase;
  for (;;) {
    if (!m.hasPending && !DecodeNext(error)) {
      if (!m.hasPending) {
        ended_ = true;
        break;
      }
    }
    // Pictures that are due replace one another, and the first one in the future waits. At 25 a
    // second and t = 0.1, those at 0, 0.04 and 0.08 pass and 0.12 stays pending. The small margin
    // absorbs rounding.
    if (m.pendingTime - startTime > t + 1e-9) break;
    // Swapping avoids a copy, and DecodeNext reuses the old buffer for the next picture.
    pixels_.swap(m.pending);
    m.hasPending = false;
    frameTime_ = m.pendingTime - startTime;
    ++frame_;
    changed = true;
  }
  // At 25 a second, a last picture at 9.96 gives a duration of 10.
  if (ended_) {
    // The true end: the last picture's start plus one frame.
    duration_ = std::max(frameTime_ + 1.0 / frameRate_, frame_ >= 0 ? frameTime_ : 0.0);
  }
  return changed;
}

bool VideoDecoder::Rewind(std::string& error) {
  if (!impl_) return false;
  Impl& m = *impl_;
  int rc = av_seek_frame(m.format, m.stream, 0, AVSEEK_FLAG_BACKWARD);
  if (rc < 0) {
    error = "cannot seek to the start: " + AvError(rc);
    return false;
  }
  // Without this, pictures from before the seek could still come out, and a decoder that has been
  // drained would accept no new packets.
  avcodec_flush_buffers(m.codec);
  m.flushing = m.drained = m.hasPending = false;
  frame_ = -1;
  frameTime_ = 0;
  ended_ = false;
  return true;
}
