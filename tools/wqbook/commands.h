#pragma once
// Subcommands of wqbook. Each file registers its own; main.cpp calls them all.
#include <CLI/CLI.hpp>

namespace wq::tool {

// Sets the exit status that main returns after parsing.
struct Outcome {
    int status = 0;
};

void add_convert_commands(CLI::App& app, Outcome& outcome);  // td2ll, ll2td, hd
void add_init_command(CLI::App& app, Outcome& outcome);      // init

}  // namespace wq::tool
