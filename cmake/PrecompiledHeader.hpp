// Precompiled for every library and program of several sources (CMakeLists.txt): the standard library,
// the JSON library and the Qt modules the target uses, which most sources parse anew otherwise. The Qt
// part follows the modules the target links, which Qt announces with its QT_<MODULE>_LIB definitions.
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#endif
#ifdef QT_GUI_LIB
#include <QImage>
#endif
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#endif
#ifdef QT_DBUS_LIB
#include <QDBusConnection>
#include <QDBusMessage>
#endif
