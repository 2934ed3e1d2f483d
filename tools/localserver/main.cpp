// The local game server program: parses the command line, then runs the server's loop.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "VLocalServer.h"
#include "VServerCommand.h"
#include "VServerConfig.h"
#include "VServerLobby.h"
#include "VServerTables.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    VServerSetup setup;
    std::string error;
    if (!VParseServerArgs(args, setup, error)) {
        std::cerr << "localserver: " << error << "\n(--help explains the options)\n";
        return 2;
    }
    if (setup.help) {
        std::cout << VServerUsage();
        return 0;
    }
    std::string salt;
    if (!VLoadServerSalt(setup, salt, error)) {
        std::cerr << "localserver: " << error << "\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);

    // One server: the lobby and the tables keep their players in the server's one account store.
    VLocalServer server(std::move(salt));
    std::unique_ptr<VServerTables> tables;
    if (setup.tables) {
        VServerConfig config;
        const std::string rooms = setup.roomsFile.empty() ? VT_LOCALSERVER_ROOMS : setup.roomsFile;
        if (!VLoadServerConfig(rooms, config, error)) {
            std::cerr << "localserver: " << error << "\n";
            return 2;
        }
        tables = std::make_unique<VServerTables>(server, std::move(config));
    }

    // The lobby and shop data: LOCALSERVER_LOBBY_DATA names another file than the shipped one.
    VServerLobby lobby;
    const char* lobbyData = std::getenv("LOCALSERVER_LOBBY_DATA");
    if (!lobby.Load(lobbyData && *lobbyData ? lobbyData : VT_LOBBY_DATA, &error)) {
        std::cerr << "localserver: " << error << "\n";
        return 2;
    }
    lobby.Attach(server);
    for (const std::string& command : setup.commands) {
        if (!server.RunCommand(command, &error)) {
            std::cerr << "localserver: " << error << "\n";
            return 2;
        }
    }
    if (!server.Listen(setup.port, &error)) {
        std::cerr << "localserver: " << error << "\n";
        return 1;
    }
    if (setup.readControl) server.AddControlInput(0);
    server.Run();
    return 0;
}
