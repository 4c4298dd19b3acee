#!/usr/bin/env python3
"""The match server of the online duel, for play and tests on this machine.

Form-encoded POSTs, JSON replies: login (player ids), statistics and the leaderboard, pairing of
two players through the wait/ready/break states, relaying each side's latest snapshot to the
other once (a snapshot sent again unchanged is not relayed again), loading reports, game finish
with a verdict (told in every synchronize reply until the side reports back) and the finish
actions, and the bot recordings of its own folder. Players, scores and finished matches live in
SQLite (WAL, one short transaction per request that writes).

One thread serves every connection from an asyncio event loop: no thread per connection, no
lock contention, a deep listen queue, so two hundred players exchanging snapshots are answered
in milliseconds.

Every field is checked before use; "dir" and "name" never reach the file system except as keys
of the fixed list of recordings read at start. Faults can be injected for tests: a share of the
replies dropped, delayed or garbled.
"""

import argparse
import asyncio
import json
import os
import random
import re
import signal
import socket
import sqlite3
import sys
import threading
import time
from urllib.parse import unquote_plus

MAX_BODY = 256 * 1024
MAX_NICKNAME = 64
MAX_CLIENT_ID = 128
MAX_SCORES = 100
MAX_RECORDING = 4 * 1024 * 1024
POOL_TIMEOUT = 10.0
MAX_DELAY = 5.0
INT_RE = re.compile(r"^-?[0-9]{1,10}$")
RECORDING_RE = re.compile(r"^[A-Za-z0-9_-]{1,64}\.json$")
START_SCORE = 1000
INT32_MAX = 2**31 - 1
# A player counts as online this long after its last request.
ONLINE_WINDOW = 60.0
# Connections waiting to be accepted; a burst of logins must not be reset.
LISTEN_QUEUE = 1024
MAX_HEAD = 16 * 1024
IDLE_TIMEOUT = 10.0
# The texts the client's screens use as separators ("##" delimits their macros): a nickname with
# one is refused rather than stored and shown to other players.
NICKNAME_SEPARATORS = ("##",)


class FieldError(Exception):
    """A request field that is missing or not of the expected form."""


def int_field(fields, key, low=-INT32_MAX - 1, high=INT32_MAX, default=None):
    text = fields.get(key)
    if text is None:
        if default is not None:
            return default
        raise FieldError("missing " + key)
    if not INT_RE.match(text):
        raise FieldError("not an integer: " + key)
    value = int(text)
    if value < low or value > high:
        raise FieldError("out of range: " + key)
    return value


def text_field(fields, key, limit, required=True, choices=None):
    text = fields.get(key)
    if text is None:
        if required:
            raise FieldError("missing " + key)
        return None
    if len(text) > limit:
        raise FieldError("too long: " + key)
    if any(ord(c) < 32 for c in text):
        raise FieldError("control character in " + key)
    if choices is not None and text not in choices:
        raise FieldError("unknown value of " + key)
    return text


def load_recordings(folder):
    """The fixed list of recordings: plain *.json names directly inside the folder."""
    recordings = {}
    if not folder or not os.path.isdir(folder):
        return recordings
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not RECORDING_RE.match(name) or not os.path.isfile(path) or os.path.islink(path):
            continue
        if os.path.getsize(path) > MAX_RECORDING:
            continue
        with open(path, "rb") as f:
            recordings[name] = f.read()
    return recordings


class Game:
    def __init__(self, game_id, first, second, bet):
        self.id = game_id
        self.players = (first, second)
        self.bet = bet
        self.search = {first: "wait", second: "wait"}
        self.data = {first: "", second: ""}
        self.fresh = {first: False, second: False}
        self.loading = {first: 0, second: 0}
        self.actions = {}
        self.winner = None
        self.acknowledged = set()   # sides that reported back after the verdict
        self.rounds = 0

    def new_round(self):
        """Both sides chose a rematch: same players and game id, a fresh match to judge."""
        self.rounds += 1
        self.winner = None
        self.acknowledged = set()
        for player in self.players:
            self.data[player] = ""
            self.fresh[player] = False
            self.loading[player] = 0

    def other(self, player):
        return self.players[1] if player == self.players[0] else self.players[0]


class Checkpointer:
    """Copies the write-ahead log into the database every few seconds, on its own thread and
    connection; requests only ever append to the log."""

    EVERY = 2.0

    def __init__(self, db_path):
        self.db_path = db_path
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, name="checkpoints", daemon=True)
        self.thread.start()

    def run(self):
        db = sqlite3.connect(self.db_path)
        try:
            while not self.done.wait(self.EVERY):
                db.execute("PRAGMA wal_checkpoint(PASSIVE)").fetchall()
        except sqlite3.Error as error:
            sys.stderr.write("matchserver: checkpoints stopped: %s\n" % error)
        finally:
            db.close()

    def stop(self):
        self.done.set()
        self.thread.join()


class MatchState:
    """Everything the server knows; one lock serialises the request threads."""

    def __init__(self, db_path, recordings, clock=time.monotonic):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(db_path, check_same_thread=False)
        # WAL: a commit appends to the log without waiting for readers, and NORMAL syncs only at
        # checkpoints, so a request that writes stays short. Committed data survives a crash of
        # the server (not necessarily one of the machine).
        self.db.execute("PRAGMA journal_mode=WAL")
        self.db.execute("PRAGMA synchronous=NORMAL")
        # Checkpoints sync the disk, which a busy machine may hold up for a second: they run on a
        # thread of their own, never in a request.
        self.db.execute("PRAGMA wal_autocheckpoint=0")
        self.checkpoints = Checkpointer(db_path) if db_path != ":memory:" else None
        self.db.executescript(
            """
            CREATE TABLE IF NOT EXISTS players (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                client_id TEXT UNIQUE NOT NULL,
                nickname TEXT NOT NULL,
                score INTEGER NOT NULL,
                wins INTEGER NOT NULL DEFAULT 0,
                games INTEGER NOT NULL DEFAULT 0);
            CREATE TABLE IF NOT EXISTS matches (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                player1 INTEGER NOT NULL,
                player2 INTEGER NOT NULL,
                bet INTEGER NOT NULL,
                winner INTEGER,
                bot INTEGER NOT NULL DEFAULT 0,
                finished INTEGER NOT NULL DEFAULT 0);
            CREATE INDEX IF NOT EXISTS players_by_score ON players (score DESC, id);
            """
        )
        # A database of an earlier version has no win and game counts yet.
        columns = {row[1] for row in self.db.execute("PRAGMA table_info(players)")}
        for column in ("wins", "games"):
            if column not in columns:
                self.db.execute("ALTER TABLE players ADD COLUMN %s INTEGER NOT NULL DEFAULT 0" % column)
        self.db.commit()
        self.recordings = recordings
        self.clock = clock
        self.pool = {}          # player id -> (bet, last seen)
        self.games = {}         # game id -> Game
        self.game_of = {}       # player id -> game id while paired
        self.known = {row[0] for row in self.db.execute("SELECT id FROM players")}
        self.seen = {}          # player id -> clock of its last request
        self.snapshot_texts = SnapshotTexts()

    def close(self):
        if self.checkpoints:
            self.checkpoints.stop()
        self.db.close()

    # --- helpers ---------------------------------------------------------------------------

    def player(self, player_id):
        row = self.db.execute("SELECT id, nickname, score FROM players WHERE id = ?", (player_id,)).fetchone()
        return row

    def known_player(self, fields):
        player_id = int_field(fields, "id", low=1)
        if player_id not in self.known:
            raise FieldError("unknown player")
        self.seen[player_id] = self.clock()
        return player_id

    def entry(self, row, rank):
        """A player as the statistic replies list one: numbers as decimal texts."""
        player_id, nickname, score, wins, games = row
        return {"id": str(player_id), "nickname": nickname, "score": str(score), "win_count": str(wins),
                "game_count": str(games), "rank": str(rank)}

    def online_count(self):
        now = self.clock()
        for player_id, seen in list(self.seen.items()):
            if now - seen > ONLINE_WINDOW:
                del self.seen[player_id]
        return len(self.seen)

    def count_game(self, winner, loser):
        self.db.execute("UPDATE players SET games = games + 1, wins = wins + (id = ?) WHERE id IN (?, ?)",
                        (winner, winner, loser))

    def game_for(self, fields, player_id):
        game_id = int_field(fields, "game_id", low=1)
        game = self.games.get(game_id)
        if game is None or player_id not in game.players:
            raise FieldError("not a game of this player")
        return game

    def opponent_record(self, player_id):
        row = self.player(player_id)
        return {"id": str(row[0]), "nickname": row[1], "score": str(row[2])}

    def release(self, player_id):
        """The player leaves its game; a game both have left is forgotten."""
        game_id = self.game_of.pop(player_id, None)
        game = self.games.get(game_id)
        if game is not None and not any(self.game_of.get(p) == game_id for p in game.players):
            del self.games[game_id]

    def add_score(self, player_id, delta):
        self.db.execute("UPDATE players SET score = MAX(0, score + ?) WHERE id = ?", (delta, player_id))

    # --- requests --------------------------------------------------------------------------

    def login(self, fields):
        client_id = text_field(fields, "client_id", MAX_CLIENT_ID)
        nickname = text_field(fields, "nickname", MAX_NICKNAME)
        if not client_id:
            raise FieldError("empty client_id")
        if any(separator in nickname for separator in NICKNAME_SEPARATORS):
            raise FieldError("nickname refused: it holds a separator")
        row = self.db.execute("SELECT id FROM players WHERE client_id = ?", (client_id,)).fetchone()
        if row is None:
            cur = self.db.execute(
                "INSERT INTO players (client_id, nickname, score) VALUES (?, ?, ?)",
                (client_id, nickname, START_SCORE),
            )
            player_id = cur.lastrowid
        else:
            player_id = row[0]
            self.db.execute("UPDATE players SET nickname = ? WHERE id = ?", (nickname, player_id))
        self.db.commit()
        self.known.add(player_id)
        self.seen[player_id] = self.clock()
        return {"result": "ok", "id": player_id}

    def statistic(self, fields):
        count = int_field(fields, "scores_count", low=0, high=MAX_SCORES)
        skip = int_field(fields, "scores_skip", low=0, high=INT32_MAX)
        reply = {"result": "ok"}
        if "id" in fields:
            player_id = self.known_player(fields)
            row = self.db.execute("SELECT id, nickname, score, wins, games FROM players WHERE id = ?",
                                  (player_id,)).fetchone()
            above = self.db.execute("SELECT COUNT(*) FROM players WHERE score > ? OR (score = ? AND id < ?)",
                                    (row[2], row[2], row[0])).fetchone()[0]
            reply.update(self.entry(row, above + 1))
        if count > 0 or "id" not in fields:
            rows = self.db.execute(
                "SELECT id, nickname, score, wins, games FROM players ORDER BY score DESC, id LIMIT ? OFFSET ?",
                (count, skip)).fetchall()
            reply["scores"] = [self.entry(row, skip + i + 1) for i, row in enumerate(rows)]
        reply["online_count"] = self.online_count()
        reply["player_count"] = len(self.known)
        return reply

    def find_opponent(self, fields):
        player_id = self.known_player(fields)
        bet = int_field(fields, "bet", low=0, high=1000000)
        state = text_field(fields, "state", 8, required=False, choices=("wait", "ready", "break"))
        now = self.clock()
        for pid, (_, seen) in list(self.pool.items()):
            if now - seen > POOL_TIMEOUT:
                del self.pool[pid]
        game_id = self.game_of.get(player_id)
        game = self.games.get(game_id) if game_id else None
        if game is not None and game.winner is not None:
            # A decided match is over: a new search starts afresh.
            self.release(player_id)
            game = None
        if state == "break" or state is None:
            self.pool.pop(player_id, None)
            if game is not None and game.winner is None:
                game.search[player_id] = "break"
                self.release(player_id)
            return {"result": "ok", "game_id": 0, "opponent_state": "break"}
        if game is None:
            if state == "ready":
                return {"result": "no_opponent"}
            partner = next((pid for pid, (b, _) in self.pool.items() if pid != player_id and b == bet), None)
            if partner is None:
                self.pool[player_id] = (bet, now)
                return {"result": "no_opponent"}
            del self.pool[partner]
            self.pool.pop(player_id, None)
            cur = self.db.execute(
                "INSERT INTO matches (player1, player2, bet) VALUES (?, ?, ?)", (partner, player_id, bet)
            )
            self.db.commit()
            game = Game(cur.lastrowid, partner, player_id, bet)
            self.games[game.id] = game
            self.game_of[partner] = game.id
            self.game_of[player_id] = game.id
        game.search[player_id] = state
        other = game.other(player_id)
        other_state = game.search[other]
        if other_state == "break":
            self.release(player_id)
        return {
            "result": "ok",
            "game_id": game.id,
            "opponent_state": other_state,
            "opponent": self.opponent_record(other),
        }

    def synchronize(self, fields):
        player_id = self.known_player(fields)
        game = self.game_for(fields, player_id)
        data = fields.get("game_data", "")
        if len(data) > MAX_BODY:
            raise FieldError("too long: game_data")
        # The client sends its latest state with every request, changed or not: only a changed
        # one goes to the other side, which would otherwise apply it again (and only a changed
        # one needs checking).
        if data and data != game.data[player_id]:
            try:
                if not isinstance(json.loads(data), dict):
                    raise ValueError
            except ValueError:
                raise FieldError("game_data is no JSON object")
            game.data[player_id] = data
            game.fresh[player_id] = True
        other = game.other(player_id)
        reply = {"result": "ok"}
        if game.fresh[other]:
            reply["game_data"] = game.data[other]
            game.fresh[other] = False
        # Told again and again until the side reports back: a lost reply must not lose it.
        if game.winner is not None and player_id not in game.acknowledged:
            reply["outcome"] = "win" if game.winner == player_id else "lose"
        return reply

    def loading_report(self, fields):
        player_id = self.known_player(fields)
        game = self.game_for(fields, player_id)
        game.loading[player_id] = int_field(fields, "loading_percent", low=0, high=101)
        return {"result": "ok", "opponent_loading_percent": game.loading[game.other(player_id)]}

    def game_finish(self, fields):
        player_id = self.known_player(fields)
        state = text_field(fields, "state", 8, required=False, choices=("win", "lose"))
        action = text_field(fields, "action", 8, required=False, choices=("wait", "restart", "break"))
        bot = text_field(fields, "bot", 8, required=False, choices=("yes",))
        if state is None and action is None:
            raise FieldError("missing state or action")
        if bot and state is not None:
            # Against a recording nobody else is in the match: the claim stands.
            bet = int_field(fields, "bet", low=0, high=1000000, default=50)
            self.add_score(player_id, bet if state == "win" else -bet)
            self.count_game(player_id if state == "win" else 0, player_id)
            self.db.execute(
                "INSERT INTO matches (player1, player2, bet, winner, bot, finished) VALUES (?, 0, ?, ?, 1, 1)",
                (player_id, bet, player_id if state == "win" else 0),
            )
            self.db.commit()
            return {"result": "ok", "state": state}
        game = self.game_for(fields, player_id)
        other = game.other(player_id)
        reply = {"result": "ok"}
        if state is not None:
            if game.winner is None:
                # The first side to report ends the match: its claim is the verdict.
                game.winner = player_id if state == "win" else other
                game.actions = {}
                loser = game.other(game.winner)
                self.add_score(game.winner, game.bet)
                self.add_score(loser, -game.bet)
                self.count_game(game.winner, loser)
                if game.rounds == 0:
                    self.db.execute("UPDATE matches SET winner = ?, finished = 1 WHERE id = ?", (game.winner, game.id))
                else:
                    self.db.execute(
                        "INSERT INTO matches (player1, player2, bet, winner, finished) VALUES (?, ?, ?, ?, 1)",
                        (game.players[0], game.players[1], game.bet, game.winner),
                    )
                self.db.commit()
            game.acknowledged.add(player_id)
            reply["state"] = "win" if game.winner == player_id else "lose"
        if action is not None:
            if game.winner is not None:
                game.acknowledged.add(player_id)
            game.actions[player_id] = action
            if action == "break":
                self.release(player_id)
        if other in game.actions:
            reply["opponent_action"] = game.actions[other]
        if game.winner is not None and all(game.actions.get(p) == "restart" for p in game.players):
            game.new_round()
        return reply

    def file(self, fields):
        directory = text_field(fields, "dir", 16, choices=("bots",))
        name = text_field(fields, "name", 80, required=False)
        if not self.recordings:
            return None
        if name is None:
            name = sorted(self.recordings)[0]
        if name not in self.recordings:
            return None
        assert directory == "bots"
        return self.recordings[name]


PATHS = {
    "/login.php": MatchState.login,
    "/statistic.php": MatchState.statistic,
    "/findopponent.php": MatchState.find_opponent,
    "/synchronize.php": MatchState.synchronize,
    "/loadingreport.php": MatchState.loading_report,
    "/gamefinish.php": MatchState.game_finish,
    "/file.php": MatchState.file,
}


class Faults:
    """A share of the replies dropped, delayed or garbled, from seeded generators.

    Each stream (a request path and the client that sent it) draws from a generator of its own,
    so one seed gives every client the same faults on its own requests, however the requests of
    several clients interleave."""

    def __init__(self, drop=0.0, delay=0.0, garble=0.0, delay_seconds=0.5, seed=1):
        self.drop, self.delay, self.garble = drop, delay, garble
        self.delay_seconds = min(max(delay_seconds, 0.0), MAX_DELAY)
        self.seed = seed
        self.streams = {}
        self.lock = threading.Lock()

    def choose(self, stream=""):
        with self.lock:
            generator = self.streams.get(stream)
            if generator is None:
                generator = self.streams[stream] = random.Random("%d/%s" % (self.seed, stream))
            r = generator.random()
        if r < self.drop:
            return "drop"
        if r < self.drop + self.garble:
            return "garble"
        if r < self.drop + self.garble + self.delay:
            return "delay"
        return None


REASONS = {200: "OK", 400: "Bad Request", 404: "Not Found", 405: "Method Not Allowed", 408: "Request Timeout",
           413: "Payload Too Large", 431: "Request Header Fields Too Large"}


class Request:
    """One parsed request: method, path, headers (lower-case names), body."""

    def __init__(self, method, path, version, headers, body):
        self.method, self.path, self.version, self.headers, self.body = method, path, version, headers, body

    def keep_alive(self):
        connection = self.headers.get("connection", "").lower()
        if self.version == "HTTP/1.0":
            return connection == "keep-alive"
        return connection != "close"


def parse_head(head):
    """The request line and headers of one request, or None when they are not HTTP."""
    lines = head.decode("latin-1").split("\r\n")
    parts = lines[0].split(" ")
    if len(parts) != 3 or not parts[2].startswith("HTTP/1."):
        return None
    headers = {}
    for line in lines[1:]:
        name, colon, value = line.partition(":")
        if not colon or not name or name != name.strip():
            return None
        headers[name.lower()] = value.strip()
    return parts[0], parts[1], parts[2], headers


class SnapshotTexts:
    """The last snapshot each client sent, as it came and decoded: a client sends the same one
    again and again until its board makes a new one, and decoding it is most of a request's cost."""

    LIMIT = 10000

    def __init__(self):
        self.last = {}

    def decode(self, sender, raw):
        seen = self.last.get(sender)
        if seen is not None and seen[0] == raw:
            return seen[1]
        text = unquote_plus(raw, errors="strict")
        if len(self.last) >= self.LIMIT:
            self.last.clear()
        self.last[sender] = (raw, text)
        return text


def parse_form(text, snapshot_texts=None):
    """A form body as parse_qsl(strict) reads it, each key once; "game_data" through the cache."""
    fields = {}
    if not text:
        return fields
    raw = {}
    for pair in text.split("&"):
        key, equals, value = pair.partition("=")
        if not equals:
            raise ValueError("bad field: %r" % pair[:40])
        key = unquote_plus(key, errors="strict")
        if key in raw:
            raise FieldError("repeated " + key)
        raw[key] = value
    for key, value in raw.items():
        if key == "game_data" and snapshot_texts is not None:
            fields[key] = snapshot_texts.decode(raw.get("id"), value)
        else:
            fields[key] = unquote_plus(value, errors="strict")
    return fields


def answer(state, request, stream):
    """What the server replies to one request: (status, body, content type, close after)."""
    def reply_json(status, obj, close=False):
        return status, json.dumps(obj, separators=(",", ":")).encode("utf-8"), "application/json", close

    if request.method != "POST":
        return reply_json(405, {"result": "error", "error": "POST only"}, close=True)
    handler = PATHS.get(request.path)
    if handler is None:
        return reply_json(404, {"result": "error", "error": "unknown path"}, close=True)
    try:
        fields = parse_form(request.body.decode("utf-8"), state.snapshot_texts)
        # Who asks: the login's client, else the player id (checked or not).
        stream.append(fields.get("client_id") or fields.get("id") or "")
        with state.lock:
            result = handler(state, fields)
    except (UnicodeDecodeError, ValueError) as error:
        return reply_json(400, {"result": "error", "error": "malformed body: %s" % type(error).__name__})
    except FieldError as error:
        return reply_json(200, {"result": "error", "error": str(error)})
    if handler is MatchState.file:
        if result is None:
            return reply_json(404, {"result": "error", "error": "no such recording"})
        return 200, result, "application/json", False
    return reply_json(200, result)


class Connection(asyncio.Protocol):
    """One client connection: requests read in turn (kept alive as HTTP/1.1 asks), each answered
    before the next is read, idle ones closed after a while."""

    def __init__(self, server):
        self.server = server
        self.transport = None
        self.buffer = bytearray()
        self.busy = False        # a reply is held back (an injected delay)
        self.idle = None

    def connection_made(self, transport):
        self.transport = transport
        self.touch()

    def connection_lost(self, exc):
        if self.idle:
            self.idle.cancel()
        self.transport = None

    def touch(self):
        if self.idle:
            self.idle.cancel()
        self.idle = asyncio.get_running_loop().call_later(IDLE_TIMEOUT, self.close)

    def close(self):
        if self.transport:
            self.transport.close()

    def data_received(self, data):
        self.buffer += data
        self.touch()
        self.work()

    def work(self):
        while self.transport and not self.busy:
            end = self.buffer.find(b"\r\n\r\n")
            if end < 0:
                if len(self.buffer) > MAX_HEAD:
                    self.fail(431, "head too large")
                return
            head = parse_head(bytes(self.buffer[:end]))
            if head is None:
                self.fail(400, "not HTTP")
                return
            method, path, version, headers = head
            length_text = headers.get("content-length", "0" if method != "POST" else None)
            if length_text is None or not length_text.isdigit() or int(length_text) > MAX_BODY:
                self.fail(413, "body missing or too large")
                return
            total = end + 4 + int(length_text)
            if len(self.buffer) < total:
                return
            body = bytes(self.buffer[end + 4:total])
            del self.buffer[:total]
            self.serve(Request(method, path, version, headers, body))

    def serve(self, request):
        stream = []
        status, body, content_type, close = answer(self.server.state, request, stream)
        close = close or not request.keep_alive()
        if self.server.verbose:
            sys.stderr.write("matchserver: %s %s %d\n" % (request.method, request.path, status))
        faults = self.server.faults
        fault = faults.choose(request.path + " " + (stream[0] if stream else "")) if faults else None
        if fault == "drop":
            self.buffer.clear()
            self.close()
            return
        if fault == "garble" and body:
            cut = max(1, len(body) // 2)
            body = body[:cut] + b"\x00{garbled"
        if fault == "delay":
            self.busy = True
            asyncio.get_running_loop().call_later(faults.delay_seconds, self.send_later, status, body, content_type,
                                                  close)
            return
        self.send(status, body, content_type, close)

    def send_later(self, status, body, content_type, close):
        self.busy = False
        self.send(status, body, content_type, close)
        self.work()

    def send(self, status, body, content_type, close):
        if not self.transport:
            return
        head = "HTTP/1.1 %d %s\r\nServer: MatchServer/2\r\nContent-Type: %s\r\nContent-Length: %d\r\n%s\r\n" % (
            status, REASONS.get(status, "Error"), content_type, len(body), "Connection: close\r\n" if close else "")
        self.transport.write(head.encode("latin-1") + body)
        if close:
            self.buffer.clear()
            self.transport.close()

    def fail(self, status, text):
        self.send(status, json.dumps({"result": "error", "error": text}).encode("utf-8"), "application/json", True)


class MatchServer:
    """The listening socket is open from construction (so its address is known at once);
    serve_forever() answers on it until shutdown() is called from another thread."""

    def __init__(self, address, state, faults=None, verbose=False):
        self.state = state
        self.faults = faults
        self.verbose = verbose
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            self.socket.bind(address)
            self.socket.listen(LISTEN_QUEUE)
        except OSError:
            self.socket.close()
            raise
        self.socket.setblocking(False)
        self.server_address = self.socket.getsockname()
        self.loop = None
        self.done = None
        self.stopped = threading.Event()
        self.stopping = False

    def serve_forever(self, poll_interval=None):
        del poll_interval   # the event loop wakes on its own
        self.loop = asyncio.new_event_loop()
        try:
            if not self.stopping:
                self.loop.run_until_complete(self.serve())
        finally:
            self.loop.close()
            self.stopped.set()

    async def serve(self):
        loop = asyncio.get_running_loop()
        self.done = loop.create_future()
        if self.stopping:
            return
        server = await loop.create_server(lambda: Connection(self), sock=self.socket, backlog=LISTEN_QUEUE)
        try:
            await self.done
        finally:
            server.close()

    def stop_soon(self):
        if self.done is not None and not self.done.done():
            self.done.set_result(None)

    def shutdown(self):
        """Stops serve_forever() and waits for it, as socketserver's does."""
        self.stopping = True
        loop = self.loop
        if loop is None:
            return
        try:
            loop.call_soon_threadsafe(self.stop_soon)
        except RuntimeError:
            pass   # the loop has closed already
        self.stopped.wait()

    def server_close(self):
        try:
            self.socket.close()
        except OSError:
            pass


def default_bots_folder():
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "bots")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8765, help="0 picks a free port")
    parser.add_argument("--db", default="matchserver.sqlite3", help="SQLite file, or :memory:")
    parser.add_argument("--bots", default=default_bots_folder(), help="folder of bot recordings")
    parser.add_argument("--drop", type=float, default=0.0, help="share of replies dropped")
    parser.add_argument("--delay", type=float, default=0.0, help="share of replies delayed")
    parser.add_argument("--delay-seconds", type=float, default=0.5)
    parser.add_argument("--garble", type=float, default=0.0, help="share of replies garbled")
    parser.add_argument("--seed", type=int, default=1, help="seed of the injected faults")
    parser.add_argument("--lifetime", type=float, default=0.0, help="stop after this many seconds (0: never)")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args(argv)
    for share in (args.drop, args.delay, args.garble):
        if not 0.0 <= share <= 1.0:
            parser.error("fault shares lie between 0 and 1")
    state = MatchState(args.db, load_recordings(args.bots))
    faults = Faults(args.drop, args.delay, args.garble, args.delay_seconds, args.seed)
    server = MatchServer((args.host, args.port), state, faults, args.verbose)
    host, port = server.server_address[:2]
    print("matchserver: listening on %s:%d" % (host, port), flush=True)
    if args.lifetime > 0:
        timer = threading.Timer(args.lifetime, server.shutdown)
        timer.daemon = True
        timer.start()
    # A termination ends like an interrupt: the database is closed properly.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        state.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
