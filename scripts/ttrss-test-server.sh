#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A throw-away Tiny Tiny RSS server on 127.0.0.1 for the sync tests: Debian's tt-rss on PHP's
# built-in web server, over a PostgreSQL cluster of its own that listens on a socket in the
# instance's folder. No system service is used.
#
#   ttrss-test-server.sh up          make and start an instance; prints TTRSS_URL, TTRSS_API,
#                                    TTRSS_USER and TTRSS_DIR (and TTRSS_PASSWORD when it made one)
#   ttrss-test-server.sh update DIR  fetch every feed of the instance now
#   ttrss-test-server.sh down DIR    stop the instance by its PIDs and remove its folder
#   ttrss-test-server.sh sql DIR SQL run statements in the instance's database, for what the API
#                                    cannot do (make a category, end the sessions, turn the API off)
#
# up reads TTRSS_USER (default quorlane) and TTRSS_PASSWORD (default: a random one, printed).
# As root, PostgreSQL and PHP run as TTRSS_RUN_AS (default nobody): both refuse root.
set -euo pipefail

WWW=/usr/share/tt-rss/www
SCHEMA=/usr/share/tt-rss/schema/ttrss_schema_pgsql.sql
MARK=.quorlane-ttrss

fail() {
  echo "ttrss-test-server: $*" >&2
  exit 1
}

need_packages() {
  local p
  for p in tt-rss postgresql php8.2-cli php8.2-pgsql php8.2-curl; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
      fail "$p is not installed (scripts/install-deps.sh --sync installs what this script needs)"
  done
}

# The command prefix that runs a program as the unprivileged owner of the instance. setpriv
# execs, so a server started through it in the background keeps the PID in $!.
runner() {
  local dir=$1
  if [ "$(id -u)" -eq 0 ]; then
    local who=${TTRSS_RUN_AS:-nobody}
    [ "$(id -u "$who")" -ne 0 ] || fail "TTRSS_RUN_AS must not be root"
    RUN=(setpriv --reuid="$(id -u "$who")" --regid="$(id -g "$who")" --clear-groups -- env HOME="$dir")
  else
    RUN=(env HOME="$dir")
  fi
}

check_instance() {
  [ -n "${1:-}" ] && [ -f "$1/$MARK" ] || fail "${1:-(no folder)} is no instance of this script"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

pg_bin() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$bin/initdb" ] || fail "no PostgreSQL server programs in /usr/lib/postgresql"
  echo "$bin"
}

# The private copy of the web folder gets two edits for loopback tests: this tt-rss drops the port
# when it writes a URL back, and its guard against requests to the host's own services refuses
# 127.* and every port but 80 and 443. Only 127.0.0.1 itself is let through.
patch_url_helper() {
  local file=$1/classes/urlhelper.php
  perl -0pi -e '
    $n = 0;
    $n += s/(\$tmp = \$parts\[.scheme.\] \. ":\/\/" \. \$parts\[.host.\];)/$1 if (isset(\$parts["port"])) \$tmp .= ":" . \$parts["port"];/;
    $n += s/if \(\$extended_filtering\) \{/if (\$extended_filtering && \$tokens["host"] !== "127.0.0.1") {/;
    $n += s/strpos\((\$\w+), "127\.\"\) === 0/(strpos($1, "127.") === 0 && $1 !== "127.0.0.1")/g;
    END { exit($n == 5 ? 0 : 1) }' "$file" ||
    fail "$file is not the tt-rss version whose loopback edits this script knows"
}

up() {
  need_packages
  local user=${TTRSS_USER:-quorlane} password=${TTRSS_PASSWORD:-} made_password=0
  case "$user" in '' | *[!A-Za-z0-9_.-]*) fail "TTRSS_USER must be letters, digits, _ . or -" ;; esac
  if [ -z "$password" ]; then
    password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    made_password=1
  fi
  local pg dir
  pg=$(pg_bin)
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quorlane-ttrss.XXXXXX")
  touch "$dir/$MARK"
  STARTING=$dir
  runner "$dir"
  # Whatever way up fails, what it started is stopped; the folder stays for its logs.
  trap '[ $? -eq 0 ] || { echo "ttrss-test-server: up failed, logs in $STARTING" >&2; down "$STARTING" keep; }' EXIT

  mkdir -p "$dir/socket" "$dir/lock" "$dir/cache/images" "$dir/cache/upload" "$dir/cache/export" \
    "$dir/cache/feeds" "$dir/www"
  [ "$(id -u)" -ne 0 ] || chown -R "${TTRSS_RUN_AS:-nobody}:" "$dir"
  chmod 711 "$dir"

  # The database listens on its folder's socket alone and trusts whoever reaches it there.
  "${RUN[@]}" "$pg/initdb" -D "$dir/pg" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust \
    >"$dir/initdb.log" 2>&1
  "${RUN[@]}" "$pg/pg_ctl" -D "$dir/pg" -l "$dir/postgres.log" -w -t 30 \
    -o "-c listen_addresses= -k $dir/socket -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >"$dir/pg_ctl.log" 2>&1
  local psql=("${RUN[@]}" PGOPTIONS='-c client_min_messages=warning' "$pg/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/socket" -U postgres)
  "${psql[@]}" -d postgres -c "CREATE DATABASE ttrss ENCODING 'UTF8'"
  "${psql[@]}" -d ttrss -f "$SCHEMA" >/dev/null
  # tt-rss keeps sha256(salt . password) with the MODE2 mark; the user starts with the default
  # preferences and the API allowed.
  local salt hash
  salt=$(od -An -N32 -tx1 /dev/urandom | tr -d ' \n')
  hash=MODE2:$(printf '%s%s' "$salt" "$password" | sha256sum | cut -d' ' -f1)
  "${psql[@]}" -d ttrss -v login="$user" -v hash="$hash" -v salt="$salt" >/dev/null <<'SQL'
INSERT INTO ttrss_users (login, pwd_hash, salt, access_level, created, last_login)
  VALUES (:'login', :'hash', :'salt', 0, NOW(), NOW());
INSERT INTO ttrss_user_prefs (owner_uid, pref_name, value)
  SELECT u.id, p.pref_name, CASE WHEN p.pref_name = 'ENABLE_API_ACCESS' THEN 'true' ELSE p.def_value END
  FROM ttrss_users u CROSS JOIN ttrss_prefs p WHERE u.login = :'login';
SQL

  # tt-rss looks for config.php beside its own files, so the web folder is copied, its links
  # made absolute.
  cp -a "$WWW/." "$dir/www/"
  rm -f "$dir/www/config.php" "$dir/www/feed-icons"
  local link
  while IFS= read -r -d '' link; do
    ln -sfn "$(readlink -f "$WWW/${link#./}")" "$dir/www/${link#./}"
  done < <(cd "$WWW" && find . -type l ! -name config.php ! -name feed-icons -print0)
  mkdir -p "$dir/www/feed-icons"
  patch_url_helper "$dir/www"
  local version port url
  version=$(sed -n "s/.*define('EXPECTED_CONFIG_VERSION', *\([0-9]*\)).*/\1/p" "$dir/www/include/functions.php")
  port=$(free_port)
  url="http://127.0.0.1:$port/"
  cat >"$dir/www/config.php" <<EOF
<?php
define('DB_TYPE', 'pgsql');
define('DB_HOST', '$dir/socket');
define('DB_PORT', '5432');
define('DB_USER', 'postgres');
define('DB_NAME', 'ttrss');
define('DB_PASS', '');
define('MYSQL_CHARSET', 'UTF8');
define('SELF_URL_PATH', '$url');
define('SINGLE_USER_MODE', false);
define('SIMPLE_UPDATE_MODE', false);
define('PHP_EXECUTABLE', '$(command -v php)');
define('LOCK_DIRECTORY', '$dir/lock');
define('CACHE_DIR', '$dir/cache');
define('ICONS_DIR', 'feed-icons');
define('ICONS_URL', 'feed-icons');
define('AUTH_AUTO_CREATE', false);
define('AUTH_AUTO_LOGIN', false);
define('FORCE_ARTICLE_PURGE', 0);
define('ENABLE_REGISTRATION', false);
define('REG_NOTIFY_ADDRESS', 'nobody@example.invalid');
define('REG_MAX_USERS', 1);
define('SESSION_COOKIE_LIFETIME', 86400);
define('SMTP_FROM_NAME', 'Tiny Tiny RSS');
define('SMTP_FROM_ADDRESS', 'nobody@example.invalid');
define('DIGEST_SUBJECT', 'headlines');
define('CHECK_FOR_UPDATES', false);
define('ENABLE_GZIP_OUTPUT', false);
define('PLUGINS', 'auth_internal');
define('LOG_DESTINATION', '');
define('CONFIG_VERSION', ${version:-26});
EOF
  [ "$(id -u)" -ne 0 ] || chown -R "${TTRSS_RUN_AS:-nobody}:" "$dir/www/config.php" "$dir/www/feed-icons"

  (cd "$dir/www" && exec "${RUN[@]}" PHP_CLI_SERVER_WORKERS=4 php -d display_errors=stderr \
    -S "127.0.0.1:$port" -t "$dir/www" </dev/null >>"$dir/php.log" 2>&1) &
  echo $! >"$dir/php.pid"
  local tries
  for tries in $(seq 100); do
    if curl -sf --noproxy '*' -m 2 -o /dev/null -d '{"op":"getApiLevel"}' "${url}api/"; then break; fi
    kill -0 "$(cat "$dir/php.pid")" 2>/dev/null || false
    [ "$tries" -lt 100 ] || false
    sleep 0.05
  done
  trap - EXIT

  echo "TTRSS_URL=$url"
  echo "TTRSS_API=${url}api/"
  echo "TTRSS_USER=$user"
  [ "$made_password" -eq 0 ] || echo "TTRSS_PASSWORD=$password"
  echo "TTRSS_DIR=$dir"
}

update() {
  check_instance "${1:-}"
  runner "$1"
  # tt-rss reads a feed from its own cache while that copy is young, even when forced.
  rm -f -- "$1"/cache/feeds/*
  cd "$1/www"
  "${RUN[@]}" php update.php --force-update --feeds --quiet 2>>"$1/update.log"
}

sql() {
  check_instance "${1:-}"
  runner "$1"
  "${RUN[@]}" PGOPTIONS='-c client_min_messages=warning' "$(pg_bin)/psql" -X -q -v ON_ERROR_STOP=1 \
    -h "$1/socket" -U postgres -d ttrss -c "$2"
}

# Stops a process by PID when it still is this instance's, waiting for it at most 10 s.
stop() {
  local pid=$1 signal=$2 mark=$3
  owned() { [ -r "/proc/$pid/cmdline" ] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$mark"; }
  owned || return 0
  kill -s "$signal" "$pid" 2>/dev/null || return 0
  for _ in $(seq 200); do
    owned || return 0
    sleep 0.05
  done
  kill -s KILL "$pid" 2>/dev/null || true
}

# keep: leave the folder, with its logs, for a look at a failed start.
down() {
  check_instance "${1:-}"
  local dir=$1 pid
  if [ -f "$dir/php.pid" ]; then
    pid=$(cat "$dir/php.pid")
    # The built-in server's workers outlive their parent's TERM: each is stopped by its PID.
    local workers
    workers=$(pgrep -P "$pid" || true)
    stop "$pid" TERM "$dir/www"
    for worker in $workers; do stop "$worker" TERM "$dir/www"; done
  fi
  # INT is PostgreSQL's fast shutdown.
  [ ! -f "$dir/pg/postmaster.pid" ] || stop "$(head -n 1 "$dir/pg/postmaster.pid")" INT "$dir/pg"
  [ "${2:-}" = keep ] || rm -rf -- "$dir"
}

case "${1:-}" in
  up) up ;;
  update) update "${2:-}" ;;
  down) down "${2:-}" ;;
  sql) sql "${2:-}" "${3:?usage: $0 sql DIR SQL}" ;;
  *) fail "usage: $0 up | update DIR | down DIR | sql DIR SQL" ;;
esac
