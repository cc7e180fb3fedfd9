#pragma once

namespace TestSupport {

// Registers every folder's list kinds and Create New commands, as start-up
// does through the folders' registrations; the test programs run with them.
void registerListKinds();

}
