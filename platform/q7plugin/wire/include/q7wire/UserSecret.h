// The per-user secret that keeps the renderer's loopback port to its own user: any local process
// can reach the port, only the user's own processes can read the secret. Q7Plugin and the
// command-line clients present it in every greeting; the renderer checks it on every connection.
//
// 32 random bytes as 64 hexadecimal digits in "renderer.secret" in the user's configuration folder
// ($XDG_CONFIG_HOME/q7, else ~/.config/q7), file mode 0600, made by whichever side needs it first.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace q7wire {

class SecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/q7, else $HOME/.config/q7; empty when neither is set.
std::filesystem::path userConfigFolder();
// "renderer.secret" in userConfigFolder(); empty when there is no such folder.
std::filesystem::path userSecretFile();

// The secret in `file`, made first when the file does not exist (two processes doing so at once
// agree on one). Throws SecretError saying what is wrong: no folder, a file that cannot be made or
// read, that is not a regular file of this user, that others may read, or that holds no secret.
std::string loadUserSecret(const std::filesystem::path& file);

// Compares in time independent of where the texts differ.
bool sameSecret(std::string_view a, std::string_view b);

} // namespace q7wire
