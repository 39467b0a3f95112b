#pragma once

#include <QString>

// The current user's home folder, looked up once per process and kept.
QString HomeFolderPath();
