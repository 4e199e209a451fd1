#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
pkgs=(g++ cmake make tmux clang libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
      libcli11-dev libgeographiclib-dev libcairo2-dev libpugixml-dev
      libfreetype-dev pkg-config fonts-dejavu-core poppler-utils gpsbabel libxml2-utils
      clang-format clang-tidy man-db locales perl libgmt-dev gmt-gshhg-high gmt-gshhg-low
      libproj-dev proj-data proj-bin libeigen3-dev libexpat1-dev)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
