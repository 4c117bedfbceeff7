// Reading a file that a scene names, without ever waiting on it.
#pragma once

#include <filesystem>
#include <string>

enum class FileRead { Read, Unreadable, NotRegular };

// Reads the whole of `file` into `content` when it is a regular file. The file is opened without
// blocking and checked on the open descriptor, so a named pipe or a device cannot hold the caller
// (opening a pipe waits for a writer, reading it for data) and nothing can swap the file between
// the check and the read.
FileRead readRegularFile(const std::filesystem::path& file, std::string& content);
