/*
 * Declares the subcommands' entry points under one shared signature: the context supplies output,
 * clock and interruption state, the invocation the parsed operands and options.
 */
#pragma once

#include "tools/tiltrix/cli_context.h"
#include "tools/tiltrix/command_line.h"

namespace tiltrix::cli {

// Each subcommand; the result is the exit status.
int RunList(CliContext& context, const Invocation& invocation);
int RunShow(CliContext& context, const Invocation& invocation);
// Needs two operands, the serial and then the file; RunWrite indexes both without testing how many
// there are.
int RunWrite(CliContext& context, const Invocation& invocation);
int RunSave(CliContext& context, const Invocation& invocation);
int RunProgram(CliContext& context, const Invocation& invocation);
int RunSelfTest(CliContext& context, const Invocation& invocation);
int RunReset(CliContext& context, const Invocation& invocation);
int RunRecord(CliContext& context, const Invocation& invocation);
int RunVerify(CliContext& context, const Invocation& invocation);
int RunWait(CliContext& context, const Invocation& invocation);

}  // namespace tiltrix::cli
