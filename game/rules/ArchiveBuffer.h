#pragma once

// The buffer of the archives through which the game reads and writes its files (saved games, high
// scores, options, game copies and the network's messages).
inline constexpr int ARCHIVE_BUFFER_BYTES = 4096;
