// Every test runs with HOME, XDG_CONFIG_HOME and XDG_DATA_HOME pointing into
// one temporary folder, so nothing touches the real user's files.
#pragma once

#include <QString>

namespace TestHome {

// Creates the temporary home and points the environment at it. Must run
// before the application object and before the first use of QSettings, which
// reads the configuration folder once per process.
void Enter();

QString Root();
QString ConfigDir();  // $XDG_CONFIG_HOME
QString DataDir();    // $XDG_DATA_HOME

}  // namespace TestHome
