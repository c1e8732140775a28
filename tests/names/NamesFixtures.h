// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <functional>
#include <string>

#include "platform/drive/CdDrive.h"

// What the names tests share: the disc of the service's own worked example and the answers
// written for the tests (tests/names/answers), and a wait on the event loop.
namespace NamesFixtures {

// Six audio tracks, the example of the disc ID's definition.
CdToc ExampleToc();
constexpr const char* kExampleId = "49HHV7Eb8UKF3aQiNmu1GR8vKTY-";
// Another disc of the same shape (another ID).
CdToc OtherToc();

QByteArray Answer(const char* file);

// Runs the event loop until done() holds or ms have passed; whether it holds.
bool WaitFor(const std::function<bool()>& done, int ms);
// Runs the event loop for ms.
void Spin(int ms);

}  // namespace NamesFixtures
