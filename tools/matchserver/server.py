#!/usr/bin/env python3
"""The match server of the online duel, for play and tests on this machine.

Form-encoded POSTs, JSON replies: login (player ids), statistics and the leaderboard, pairing of
two players through the wait/ready/break states, relaying each side's latest snapshot to the
other once, loading reports, game finish with a verdict and the finish actions, and the bot
recordings of its own folder. Players, scores and finished matches live in SQLite.

Every field is checked before use; "dir" and "name" never reach the file system except as keys
of the fixed list of recordings read at start. Faults can be injected for tests: a share of the
replies dropped, delayed or garbled.
"""

import argparse
import json
import os
import random
import re
import sqlite3
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl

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
        self.outcome_told = set()
        self.rounds = 0

    def new_round(self):
        """Both sides chose a rematch: same players and game id, a fresh match to judge."""
        self.rounds += 1
        self.winner = None
        self.outcome_told = set()
        for player in self.players:
            self.data[player] = ""
            self.fresh[player] = False
            self.loading[player] = 0

    def other(self, player):
        return self.players[1] if player == self.players[0] else self.players[0]


class MatchState:
    """Everything the server knows; one lock serialises the request threads."""

    def __init__(self, db_path, recordings, clock=time.monotonic):
        self.lock = threading.Lock()
        self.db = sqlite3.connect(db_path, check_same_thread=False)
        self.db.executescript(
            """
            CREATE TABLE IF NOT EXISTS players (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                client_id TEXT UNIQUE NOT NULL,
                nickname TEXT NOT NULL,
                score INTEGER NOT NULL);
            CREATE TABLE IF NOT EXISTS matches (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                player1 INTEGER NOT NULL,
                player2 INTEGER NOT NULL,
                bet INTEGER NOT NULL,
                winner INTEGER,
                bot INTEGER NOT NULL DEFAULT 0,
                finished INTEGER NOT NULL DEFAULT 0);
            """
        )
        self.db.commit()
        self.recordings = recordings
        self.clock = clock
        self.pool = {}          # player id -> (bet, last seen)
        self.games = {}         # game id -> Game
        self.game_of = {}       # player id -> game id while paired

    # --- helpers ---------------------------------------------------------------------------

    def player(self, player_id):
        row = self.db.execute("SELECT id, nickname, score FROM players WHERE id = ?", (player_id,)).fetchone()
        return row

    def known_player(self, fields):
        player_id = int_field(fields, "id", low=1)
        if self.player(player_id) is None:
            raise FieldError("unknown player")
        return player_id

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
        return {"result": "ok", "id": player_id}

    def statistic(self, fields):
        count = int_field(fields, "scores_count", low=0, high=MAX_SCORES)
        skip = int_field(fields, "scores_skip", low=0, high=INT32_MAX)
        reply = {"result": "ok"}
        if "id" in fields:
            player_id = self.known_player(fields)
            row = self.player(player_id)
            reply.update({"id": str(row[0]), "nickname": row[1], "score": str(row[2])})
        rows = self.db.execute(
            "SELECT id, nickname, score FROM players ORDER BY score DESC, id LIMIT ? OFFSET ?", (count, skip)
        ).fetchall()
        if count > 0 or "id" not in fields:
            reply["scores"] = [{"id": str(r[0]), "nickname": r[1], "score": str(r[2])} for r in rows]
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
        if data:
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
        if game.winner is not None and player_id not in game.outcome_told:
            game.outcome_told.add(player_id)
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
                if game.rounds == 0:
                    self.db.execute("UPDATE matches SET winner = ?, finished = 1 WHERE id = ?", (game.winner, game.id))
                else:
                    self.db.execute(
                        "INSERT INTO matches (player1, player2, bet, winner, finished) VALUES (?, ?, ?, ?, 1)",
                        (game.players[0], game.players[1], game.bet, game.winner),
                    )
                self.db.commit()
            game.outcome_told.add(player_id)
            reply["state"] = "win" if game.winner == player_id else "lose"
        if action is not None:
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


def make_handler(state, faults):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "MatchServer/1"
        timeout = 10

        def log_message(self, fmt, *args):
            # Request lines only: bodies carry client ids.
            if self.server.verbose:
                sys.stderr.write("matchserver: %s\n" % (fmt % args))

        def send_body(self, status, body, content_type="application/json"):
            fault = faults.choose(self.path + " " + getattr(self, "fault_stream", "")) if faults else None
            if fault == "drop":
                self.close_connection = True
                return
            if fault == "delay":
                time.sleep(faults.delay_seconds)
            if fault == "garble" and body:
                cut = max(1, len(body) // 2)
                body = body[:cut] + b"\x00{garbled"
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def send_json(self, status, obj):
            self.send_body(status, json.dumps(obj, separators=(",", ":")).encode("utf-8"))

        def do_GET(self):
            self.close_connection = True
            self.send_json(405, {"result": "error", "error": "POST only"})

        def do_POST(self):
            handler = PATHS.get(self.path)
            length_text = self.headers.get("Content-Length")
            if handler is None:
                self.close_connection = True
                self.send_json(404, {"result": "error", "error": "unknown path"})
                return
            if length_text is None or not length_text.isdigit() or int(length_text) > MAX_BODY:
                self.close_connection = True
                self.send_json(413, {"result": "error", "error": "body missing or too large"})
                return
            raw = self.rfile.read(int(length_text))
            try:
                text = raw.decode("utf-8")
                pairs = parse_qsl(text, keep_blank_values=True, strict_parsing=bool(text), errors="strict")
                fields = {}
                for key, value in pairs:
                    if key in fields:
                        raise FieldError("repeated " + key)
                    fields[key] = value
                # Who asks: the login's client, else the player id (checked or not).
                self.fault_stream = fields.get("client_id") or fields.get("id") or ""
                with state.lock:
                    result = handler(state, fields)
            except (UnicodeDecodeError, ValueError) as error:
                self.send_json(400, {"result": "error", "error": "malformed body: %s" % type(error).__name__})
                return
            except FieldError as error:
                self.send_json(200, {"result": "error", "error": str(error)})
                return
            if handler is MatchState.file:
                if result is None:
                    self.send_json(404, {"result": "error", "error": "no such recording"})
                else:
                    self.send_body(200, result)
                return
            self.send_json(200, result)

    return Handler


class MatchServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state, faults=None, verbose=False):
        super().__init__(address, make_handler(state, faults))
        self.state = state
        self.verbose = verbose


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
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
