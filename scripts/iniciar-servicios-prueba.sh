#!/usr/bin/env bash
# Arranca los servicios del sistema que necesitan las pruebas y que no arrancan solos
# en una máquina recién creada (CUPS para la prueba del cajón con una cola real).
set -euo pipefail
if command -v cupsd >/dev/null 2>&1 && ! pgrep -x cupsd >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO cupsd
  for _ in $(seq 1 50); do
    lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
