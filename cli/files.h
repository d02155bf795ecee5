// The job's two ends. An output that is a regular file by name is written into an unnamed
// temporary file in its directory and put in place only once complete and on disk; standard
// output, pipes and devices are written as they are. Where the file system has no unnamed
// files the temporary is ".NAME.tarnvel-cli-PID-XXXXXXXX.tmp"; every output into a directory
// first removes those whose writer is gone. A regular input must keep the size it had when
// opened: bytes missing or bytes beyond it fail the job.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarnvelcli {

class StopRequest;

class Input {
 public:
  // "-": standard input. A FIFO without a writer is waited for until stop.
  Input(const std::string& path, const StopRequest& stop);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  const std::string& name() const { return name_; }
  const struct stat& status() const { return status_; }
  // Known for regular files (not those of /proc and /sys, whose sizes say nothing): the bytes
  // from the position at the start.
  std::optional<uint64_t> size() const { return size_; }

  // Fills buffer up to capacity, short only at the end of input; 0 at the end. Throws Failure
  // when a file of known size ends early or goes on past it.
  size_t read_full(unsigned char* buffer, size_t capacity, const StopRequest& stop);
  // A regular file's bytes at offset, without moving the position; short at the end of the
  // file or where the buffer cannot take them (a mapping of a full file system).
  size_t read_at(unsigned char* buffer, size_t length, uint64_t offset);
  void seek(uint64_t offset);
  // Bytes read ahead from a stream, given back: read_full returns them first.
  void put_back(const unsigned char* data, size_t length) { pending_.assign(reinterpret_cast<const char*>(data), length); }

 private:
  size_t read_up_to(unsigned char* buffer, size_t length, const StopRequest& stop);

  std::string pending_;
  int fd_ = 0;
  bool owned_ = false;
  std::string name_;
  struct stat status_ {};
  std::optional<uint64_t> size_;
  uint64_t start_ = 0;     // the descriptor's offset when opened (standard input)
  uint64_t position_ = 0;  // from start_
};

// "cannot read 'NAME': the file changed while it was read"
[[noreturn]] void FailChanged(const Input& input);

struct OutputPolicy {
  bool force = false;                 // an existing regular file may be replaced
  bool refuse_terminal = false;       // encrypted bytes never go to a terminal
};

class Output {
 public:
  // "-": standard output. Refuses the input itself, a terminal when the policy says so, and
  // an existing regular file without force. A FIFO without a reader is waited for until stop.
  Output(const std::string& path, const Input& input, const OutputPolicy& policy, const StopRequest& stop);
  ~Output();  // discards whatever was not committed
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  const std::string& name() const { return name_; }
  void write_all(const unsigned char* data, size_t length, const StopRequest& stop);

  // A new file of ours with nothing written yet may be written in place, by several threads at
  // once: its descriptor then, opened for reading and writing; -1 for everything else.
  int fresh_file() const;
  // Written through a temporary that only commit() puts in place.
  bool temporary() const { return dir_fd_ >= 0; }
  void write_at(const unsigned char* data, size_t length, uint64_t offset);
  // Streaming continues after the first length bytes, which were written in place.
  void continue_after(uint64_t length);
  // A replaced or new file: sync it, close it, put it in place, sync its directory. Others:
  // close them. Throws Failure when any of these reports an error (a delayed write error shows
  // in the close).
  void commit();

 private:
  void open_temporary(const std::string& path, const struct stat* existing);
  void name_unnamed();

  int fd_ = 1;
  bool owned_ = false;  // standard output is closed by commit() too, but never by the destructor
  bool pollable_ = false;  // a pipe, socket or terminal: waits watch for a stop
  std::string name_;
  // Set for a file written through a temporary: where it goes and how it is named meanwhile.
  int dir_fd_ = -1;
  std::string final_base_;
  std::string temp_base_;  // set only while a named temporary exists
  bool unnamed_ = false;   // an O_TMPFILE file, gone by itself when closed
  bool replace_ = false;
  bool committed_ = false;
  uint64_t written_ = 0;
  uint64_t flushed_ = 0;  // write-back started up to here
};

}  // namespace tarnvelcli
