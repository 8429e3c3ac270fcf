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

# Ficheros de bloqueo del motor embebido que dejó un proceso muerto a mitad de arranque: con
# ellos, todo proceso que abre una base espera para siempre. Se quitan solo si ningún proceso
# tiene abierto ni mapeado nada de esa carpeta. El programa y orvalis-instalar los ponen en la
# carpeta "firebird" de la carpeta privada del usuario ($XDG_RUNTIME_DIR, /tmp/orvalis-<uid> o
# ~/.orvalis-<uid>); los procesos de prueba que abren una base sin ellos, en /tmp/firebird;
# FIREBIRD_LOCK, si está puesta, manda sobre todas.
if [ -n "${FIREBIRD_LOCK:-}" ]; then
  carpetas_bloqueos=("$FIREBIRD_LOCK")
else
  usuario=$(id -u)
  carpetas_bloqueos=(/tmp/firebird "/tmp/orvalis-$usuario/firebird" "${HOME:-}/.orvalis-$usuario/firebird")
  if [ -n "${XDG_RUNTIME_DIR:-}" ]; then carpetas_bloqueos+=("$XDG_RUNTIME_DIR/firebird"); fi
fi
for bloqueos_firebird in "${carpetas_bloqueos[@]}"; do
  [ -d "$bloqueos_firebird" ] || continue
  en_uso=no
  for proceso in /proc/[0-9]*; do
    if grep -qF "$bloqueos_firebird/" "$proceso/maps" 2>/dev/null ||
      ls -l "$proceso/fd" 2>/dev/null | grep -qF "$bloqueos_firebird/"; then
      en_uso=si
      break
    fi
  done
  [ "$en_uso" = si ] || rm -rf "$bloqueos_firebird"
done
