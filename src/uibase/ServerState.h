#pragma once

// Server and member values set at start-up; a login replaces
// WebServerAddress and MemberName.

#include <cstdint>
#include <string>

namespace tavrino::shell {

struct ServerState
{
    int16_t ServerHelloOk = 0;
    int16_t DbServerOk = 0;
    std::string DbServerAddress;
    std::string WebServerAddress;
    std::string MemberConfigPath;
    std::string MemberName;
};

// The one instance of the process.
inline ServerState &TheServerState()
{
    static ServerState state;
    return state;
}

} // namespace tavrino::shell
