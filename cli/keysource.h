// Where a job's key comes from: a pass phrase (typed at the terminal or the first line of a
// file) derived as the Generate keys window derives it, or eight hex key words in a file.
// Call these on a SecretThread: derivation and the check value leave key-dependent state on
// the caller's stack.
#pragma once

#include <memory>
#include <string>

#include "secret.h"

namespace tarnvelcli {

class StopRequest;

struct KeyOptions {
  std::string passphrase_file;
  std::string key_file;
  bool confirm = false;  // a typed pass phrase is asked twice (encryption)
};

// The 32-byte key, in secret memory. Throws Failure (status 2) when no key can be had.
std::unique_ptr<Secret> ObtainKey(const KeyOptions& options, const StopRequest& stop);

// The eight words of a key as the window shows them: "1981A28B 0BF29905 ...\n", in secret memory.
std::unique_ptr<Secret> FormatKeyWords(const Secret& key, size_t* length);

// Writes eight random key words to path (created 0600, never replacing) or to standard output.
void GenerateKeyFile(const std::string& path);

// The key check value as the window shows it: eight hex digits.
std::string CheckValueText(const Secret& key);

}  // namespace tarnvelcli
