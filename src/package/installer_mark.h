#pragma once
// The mark that the installer program carries among its resources (a data
// resource of res/installer.rc), by which the package builder tells it from
// any other program before it appends a package to it. The uninstaller and
// other programs do not carry it. Only preprocessor lines here: the resource
// compiler reads this header too.
#define QV_INSTALLER_MARK "Quorvel installer program: a package may follow"
#define QV_INSTALLER_MARK_RESOURCE 1
