#pragma once
// The registry of the screens that view controls open: each screen's control is bound to its
// module's open and close signals while the library loads, before the first frame.
namespace VViewControls {

// How many controls are registered. Referencing it links the registry (and with it every screen
// it names) into whatever links the application.
int Count();

}  // namespace VViewControls
