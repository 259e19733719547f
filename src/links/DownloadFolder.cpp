/*
 * Picks the folder that downloads go to, preferring the desktop's download folder and falling back
 * to home, and asks the file system how much room is left there.
 */
#include "links/DownloadFolder.h"

#include <sys/statvfs.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

std::string DownloadFolder::Path() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (!downloads.isEmpty() && QFileInfo(downloads).isDir()) return downloads.toStdString();
  return QDir::homePath().toStdString();
}

std::optional<std::uint64_t> DownloadFolder::FreeBytes(const std::string& folder) {
  struct statvfs about {};
  if (statvfs(folder.c_str(), &about) != 0) return std::nullopt;
  // Counts the blocks free to unprivileged users, times the fragment size. For example, 1000 ×
  // 4096 gives 4,096,000 bytes.
  return static_cast<std::uint64_t>(about.f_bavail) * static_cast<std::uint64_t>(about.f_frsize);
}
