// PC keys to the bytes a terminal sends for them: how keys pushed for a child program are
// typed into its pseudo-terminal. Every encoding decodes back to the same key.
#pragma once

#include <string>

#include "platform/terminal/keyboard.h"

namespace orvex {

// The terminal bytes of one key; empty when no terminal sends it.
std::string terminalBytesForKey(const Key& key);

// The terminal bytes of a pushed-key text (0x00 s = extended key s, other bytes are
// characters), as produced by pushedKeyText().
std::string terminalBytesForPushedKeys(const std::string& pushed);

}  // namespace orvex
