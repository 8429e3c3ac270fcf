#!/usr/bin/env bash
# Un servidor Firebird 3 privado (el del paquete firebird3.0-server), sin servicio del sistema:
# escucha solo en DIRECCION:PUERTO, con su propia configuración, su propia base de seguridad y
# sus ficheros de bloqueo, todo dentro de CARPETA.
#
#   servidor-firebird.sh arrancar CARPETA DIRECCION PUERTO   arranca (crea CARPETA la primera vez)
#   servidor-firebird.sh parar CARPETA                       lo para (también si está detenido)
#
# La contraseña de SYSDBA se elige al crear CARPETA (la de ORVALIS_FB_CONTRASENA si está, si no
# una al azar) y queda en CARPETA/contrasena, legible solo por su dueño. Las bases de datos
# pueden ir en CARPETA/datos. La salida del servidor queda en CARPETA/firebird.log.
# Con ORVALIS_FB_VIGILAR=PID, el servidor se para solo cuando ese proceso termina (una prueba
# que muere no deja su servidor en marcha).
set -euo pipefail

FIREBIRD_SERVIDOR=${FIREBIRD_SERVIDOR:-/usr/sbin/firebird}
ISQL=${ISQL:-isql-fb}
RAIZ_FIREBIRD=/usr/lib/x86_64-linux-gnu/firebird/3.0

uso() {
  echo "Uso: $0 arrancar CARPETA DIRECCION PUERTO | parar CARPETA" >&2
  exit 2
}

# El entorno con que el motor lee la configuración de CARPETA y deja ahí sus bloqueos.
entorno_privado() {
  export FIREBIRD="$1" FIREBIRD_LOCK="$1/bloqueos" FIREBIRD_TMP="$1/tmp"
}

preparar() {
  local carpeta=$1 direccion=$2 puerto=$3
  mkdir -p "$carpeta/bloqueos" "$carpeta/tmp" "$carpeta/datos"
  cat >"$carpeta/firebird.conf" <<EOF
# Servidor privado de pruebas: solo en $direccion:$puerto.
RemoteBindAddress = $direccion
RemoteServicePort = $puerto
ServerMode = Super
SecurityDatabase = $carpeta/security3.fdb
AuthServer = Srp
UserManager = Srp
UdfAccess = None
DefaultDbCachePages = 256
TempDirectories = $carpeta/tmp
EOF
  : >"$carpeta/databases.conf"
  cp "$RAIZ_FIREBIRD/plugins.conf" "$carpeta/plugins.conf"
  ln -sf "$RAIZ_FIREBIRD/firebird.msg" "$carpeta/firebird.msg"
  if [ ! -f "$carpeta/security3.fdb" ]; then
    local contrasena=${ORVALIS_FB_CONTRASENA:-$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)}
    (umask 077 && printf '%s\n' "$contrasena" >"$carpeta/contrasena")
    # La base de seguridad se crea con el motor embebido y esta misma configuración; SYSDBA
    # con su contraseña es su primer usuario. La orden va por la entrada, no por argumentos.
    (
      entorno_privado "$carpeta"
      printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" \
        "$carpeta/security3.fdb" "${contrasena//\'/\'\'}" | "$ISQL" -q -user SYSDBA >/dev/null
    )
  fi
}

esta_en_marcha() {
  local pid
  pid=$(cat "$1/firebird.pid" 2>/dev/null) || return 1
  kill -0 "$pid" 2>/dev/null
}

arrancar() {
  [ $# -eq 3 ] || uso
  local carpeta direccion=$2 puerto=$3
  mkdir -p "$1"
  carpeta=$(cd "$1" && pwd)
  if esta_en_marcha "$carpeta"; then
    echo "El servidor Firebird de $carpeta ya está en marcha" >&2
    return 0
  fi
  if (exec 3<>"/dev/tcp/$direccion/$puerto") 2>/dev/null; then
    echo "Ya hay otro proceso en $direccion:$puerto" >&2
    return 1
  fi
  preparar "$carpeta" "$direccion" "$puerto"
  (
    entorno_privado "$carpeta"
    cd "$carpeta"
    exec setsid "$FIREBIRD_SERVIDOR" </dev/null >>"$carpeta/firebird.log" 2>&1
  ) &
  local pid=$!
  echo "$pid" >"$carpeta/firebird.pid"
  if [ -n "${ORVALIS_FB_VIGILAR:-}" ]; then
    (
      while kill -0 "$ORVALIS_FB_VIGILAR" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done
      kill -CONT "$pid" 2>/dev/null || true
      kill -TERM "$pid" 2>/dev/null || true
    ) </dev/null >/dev/null 2>&1 &
  fi
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/$direccion/$puerto") 2>/dev/null; then
      return 0
    fi
    esta_en_marcha "$carpeta" || break
    sleep 0.1
  done
  echo "El servidor Firebird no escucha en $direccion:$puerto; véase $carpeta/firebird.log" >&2
  tail -n 20 "$carpeta/firebird.log" >&2 || true
  parar "$carpeta"
  return 1
}

parar() {
  [ $# -eq 1 ] || uso
  local carpeta=$1 pid
  pid=$(cat "$carpeta/firebird.pid" 2>/dev/null) || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill -CONT "$pid" 2>/dev/null || true
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$carpeta/firebird.pid"
}

orden=${1:-}
[ -n "$orden" ] || uso
shift
case "$orden" in
  arrancar) arrancar "$@" ;;
  parar) parar "$@" ;;
  *) uso ;;
esac
