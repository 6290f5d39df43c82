#!/usr/bin/env bash
# Starts or stops the throw-away servers of the online tests: a PostgreSQL
# server on a socket in a temporary folder and with TLS on loopback, an FTPS
# server, and the member web pages over HTTP and HTTPS on loopback, with a
# freshly made certificate and random passwords. The test programs read what
# they need from <env-file>.
#
#   scripts/online-test-servers.sh start|stop <env-file>
set -euo pipefail
action=$1
envfile=$2
here="$(cd "$(dirname "$0")/.." && pwd)"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

# PostgreSQL will not run as root: then it runs as nobody.
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}

stop() {
  [ -f "$envfile" ] || return 0
  # shellcheck disable=SC1090
  . "$envfile"
  if [ -n "${STATE_DIR:-}" ] && [ -d "$STATE_DIR" ]; then
    (cd "$STATE_DIR" && as_pg "$pgbin/pg_ctl" -D "$STATE_DIR/pg/data" -m immediate stop >/dev/null 2>&1) || true
    if [ -f "$STATE_DIR/ftp.pid" ]; then kill "$(cat "$STATE_DIR/ftp.pid")" 2>/dev/null || true; fi
    rm -rf "$STATE_DIR"
  fi
  rm -f "$envfile"
}

start() {
  stop
  [ -n "$pgbin" ] || { echo "PostgreSQL server binaries not found (scripts/setup.sh installs them)"; exit 1; }
  state=$(mktemp -d /tmp/tavrino-online.XXXXXX)
  chmod 755 "$state"
  cd "$state"

  # One certificate for every server, valid for 127.0.0.1 and localhost only.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
    -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -keyout key.pem -out cert.pem 2>/dev/null
  chmod 600 key.pem

  # Database: owner password, on a socket and with TLS on loopback. It also
  # listens on 127.0.0.2, which its certificate does not name.
  mkdir -p pg
  cp cert.pem pg/server.crt
  cp key.pem pg/server.key
  pgport=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  dbpass=$(openssl rand -hex 16)
  printf '%s\n' "$dbpass" >pg/pwfile
  [ "$(id -u)" -ne 0 ] || chown -R nobody pg
  as_pg "$pgbin/initdb" -D "$state/pg/data" -U tavrino --pwfile="$state/pg/pwfile" -A scram-sha-256 \
    -E UTF8 --locale=C -N >"$state/initdb.log" 2>&1 || { cat "$state/initdb.log"; exit 1; }
  rm -f pg/pwfile
  pgtls="-c ssl=on -c ssl_cert_file=$state/pg/server.crt -c ssl_key_file=$state/pg/server.key"
  as_pg "$pgbin/pg_ctl" -D "$state/pg/data" -l "$state/pg/log" -w -t 30 \
    -o "-c listen_addresses=127.0.0.1,127.0.0.2 -k $state/pg -p $pgport -c fsync=off $pgtls" start >/dev/null
  export PGPASSWORD=$dbpass
  "$pgbin/psql" -qX -h "$state/pg" -p "$pgport" -U tavrino -d postgres -c 'CREATE DATABASE tavrino' >/dev/null
  "$pgbin/psql" -qX -h "$state/pg" -p "$pgport" -U tavrino -d tavrino -v ON_ERROR_STOP=1 >/dev/null <<'SQL'
CREATE TABLE "악보테이블" (
  "악보고유번호" serial PRIMARY KEY,
  "작성자아이디" text, "타이틀" text, "서브타이틀" text, "작곡가코드" text, "작곡자" text,
  "설명" text, "입력일자" text, "입력시간" text, "접속IP" text, "파일명" text,
  "다운로드횟수" integer, "악보분류작업" integer, "미디파일명" text, "MP3파일명" text,
  "WSF파일명" text);
SQL

  # FTPS: one account with the three folders, one whose MIDI folder is missing
  # (its MIDI transfers are refused), and six whose server misbehaves during
  # uploads (tests/online_servers/ftps_and_site.py): staller, dropper, racer,
  # cutter, stopper, slow, quitter.
  ftppass=$(openssl rand -hex 16)
  mkdir -p ftp/refuser/wwwroot/musicdata/{kvt,mp3} site
  : >accounts
  for user in member staller dropper racer cutter stopper slow quitter; do
    mkdir -p ftp/$user/wwwroot/musicdata/{kvt,midi,mp3}
    printf '%s %s %s\n' "$user" "$ftppass" "$state/ftp/$user" >>accounts
  done
  printf 'refuser %s %s\n' "$ftppass" "$state/ftp/refuser" >>accounts
  chmod 600 accounts
  cp "$here"/tests/online_servers/*.html "$here"/tests/online_servers/*.txt site/
  /usr/bin/python3 "$here/tests/online_servers/ftps_and_site.py" "$state" >"$state/ftp.log" 2>&1 &
  echo $! >ftp.pid
  for _ in $(seq 100); do [ -f ports ] && break; sleep 0.1; done
  [ -f ports ] || { cat ftp.log; exit 1; }

  # The embedded browser's own display, whatever display the caller has.
  Xvfb -displayfd 3 -screen 0 1280x1000x24 -nolisten tcp -noreset 3>display >/dev/null 2>&1 &
  echo $! >xvfb.pid
  for _ in $(seq 100); do [ -s display ] && break; sleep 0.1; done
  [ -s display ] || { echo "Xvfb did not start"; exit 1; }
  display=":$(head -1 display)"

  umask 077
  {
    echo "STATE_DIR=$state"
    echo "PG_SOCKET_DIR=$state/pg"
    echo "PG_PORT=$pgport"
    echo "PG_USER=tavrino"
    echo "PG_PASSWORD=$dbpass"
    echo "PG_DB=tavrino"
    cat ports
    echo "FTP_PASSWORD=$ftppass"
    echo "FTP_ROOT=$state/ftp/member"
    echo "FTP_REFUSER_ROOT=$state/ftp/refuser"
    echo "FTP_HOMES=$state/ftp"
    echo "SERVER_CA=$state/cert.pem"
    echo "DISPLAY_FOR_TESTS=$display"
  } >"$envfile"
}

case "$action" in
  start) start ;;
  stop)
    if [ -f "$envfile" ]; then
      . "$envfile"
      if [ -f "${STATE_DIR:-/nonexistent}/xvfb.pid" ]; then kill "$(cat "$STATE_DIR/xvfb.pid")" 2>/dev/null || true; fi
    fi
    stop ;;
  *) echo "usage: $0 start|stop <env-file>"; exit 2 ;;
esac
