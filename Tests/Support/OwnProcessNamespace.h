#pragma once

// Which applications run is a question about every process of the user, and the tests of
// other developers run beside these as the same user. A test whose answer must not depend on
// them runs itself again in a process namespace of its own (with its own /proc), where only
// the processes it starts are seen:
//
//     TEST(Suite, NotRunningUntilStarted)
//     {
//         if (!OwnProcessNamespace::enter())
//             return;    // the copy in the namespace ran the test; its outcome is reported
//         ...
//     }
//
// Where namespaces cannot be made (no privilege for them), the test runs in place.
namespace OwnProcessNamespace {

// True in the process that should go on with the test body.
bool enter();

} // namespace OwnProcessNamespace
