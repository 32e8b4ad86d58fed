# The self-update: the installer download, the launcher script and the updater that hands
# over to the platform's installer launcher (platform/installer_launcher.h).
list(APPEND TAMIRO_CORE_SOURCES
  services/updater/update_error.h
  services/updater/installer_download.h services/updater/installer_download.cpp
  services/updater/launcher_script.h services/updater/launcher_script.cpp
  services/updater/windows_auto_updater.h services/updater/windows_auto_updater.cpp
)
