"""The match server: its field checks, the pairing and relay, recordings and fault injection.

Each test runs a server on a free loopback port inside this process; it stops with the test."""

import http.client
import json
import os
import random
import socket
import sqlite3
import tempfile
import threading
import time
import unittest
from urllib.parse import parse_qsl, urlencode

import server


class ServerCase(unittest.TestCase):
    faults = None

    def setUp(self):
        self.bots = tempfile.TemporaryDirectory()
        with open(os.path.join(self.bots.name, "bot1.json"), "w") as f:
            f.write('{"actions":[]}')
        with open(os.path.join(self.bots.name, "secret.txt"), "w") as f:
            f.write("not a recording")
        self.clock = [100.0]
        state = server.MatchState(":memory:", server.load_recordings(self.bots.name), clock=lambda: self.clock[0])
        self.server = server.MatchServer(("127.0.0.1", 0), state, self.faults)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        self.thread.start()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(5)
        self.bots.cleanup()

    def raw(self, path, body, method="POST", headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            data = body.encode("utf-8") if isinstance(body, str) else body
            conn.request(method, path, body=data, headers=headers or {})
            response = conn.getresponse()
            return response.status, response.read()
        finally:
            conn.close()

    def post(self, path, **fields):
        status, body = self.raw(path, urlencode(fields))
        self.assertEqual(200, status, body)
        return json.loads(body)

    def login(self, client_id, nickname="Ann"):
        reply = self.post("/login.php", client_id=client_id, nickname=nickname)
        self.assertEqual("ok", reply["result"])
        return reply["id"]

    def pair(self, suffix=""):
        a, b = self.login("A1" + suffix, "Ann"), self.login("B2" + suffix, "Bob")
        self.assertEqual("no_opponent", self.post("/findopponent.php", id=a, bet=50, state="wait")["result"])
        found = self.post("/findopponent.php", id=b, bet=50, state="wait")
        self.assertEqual("ok", found["result"])
        self.assertEqual("wait", found["opponent_state"])
        self.assertEqual({"id": str(a), "nickname": "Ann", "score": "1000"}, found["opponent"])
        return a, b, found["game_id"]


class LoginAndStatistics(ServerCase):
    def test_ids_are_issued_once_per_client(self):
        a = self.login("client-a", "Ann")
        b = self.login("client-b", "Bob")
        self.assertNotEqual(a, b)
        self.assertGreater(a, 0)
        self.assertEqual(a, self.login("client-a", "Ann&Co=1 #x#"))
        own = self.post("/statistic.php", scores_count=0, scores_skip=0, id=a)
        self.assertEqual({"result": "ok", "id": str(a), "nickname": "Ann&Co=1 #x#", "score": "1000", "win_count": "0",
                          "game_count": "0", "rank": "1", "online_count": 2, "player_count": 2}, own)
        top = self.post("/statistic.php", scores_count=20, scores_skip=0)
        self.assertEqual([str(a), str(b)], [row["id"] for row in top["scores"]])

    def test_nicknames_with_a_separator_are_refused_and_never_served(self):
        a = self.login("client-a", "Ann")
        for nickname in ("##", "Ann##", "##player_name##", "a##b"):
            with self.subTest(nickname=nickname):
                for client_id in ("client-a", "client-new"):
                    reply = self.post("/login.php", client_id=client_id, nickname=nickname)
                    self.assertEqual("error", reply["result"])
        self.assertEqual("Ann", self.post("/statistic.php", scores_count=0, scores_skip=0, id=a)["nickname"])
        top = self.post("/statistic.php", scores_count=20, scores_skip=0)
        self.assertEqual(["Ann"], [row["nickname"] for row in top["scores"]])

    def test_statistics_carry_counts_wins_games_and_ranks(self):
        a, b, game_id = self.pair()
        c = self.login("C3", "Cid")
        self.post("/gamefinish.php", id=a, game_id=game_id, state="win")
        self.post("/gamefinish.php", id=c, state="lose", bot="yes", bet=20)
        top = self.post("/statistic.php", scores_count=10, scores_skip=0)
        self.assertEqual(3, top["player_count"])
        self.assertEqual(3, top["online_count"])
        rows = [(row["id"], row["score"], row["win_count"], row["game_count"], row["rank"]) for row in top["scores"]]
        self.assertEqual([(str(a), "1050", "1", "1", "1"), (str(c), "980", "0", "1", "2"), (str(b), "950", "0", "1", "3")],
                         rows)
        page = self.post("/statistic.php", scores_count=1, scores_skip=2)
        self.assertEqual([(str(b), "3")], [(row["id"], row["rank"]) for row in page["scores"]])
        own = self.post("/statistic.php", scores_count=0, scores_skip=0, id=b)
        self.assertEqual(("0", "1", "3"), (own["win_count"], own["game_count"], own["rank"]))
        self.assertNotIn("scores", own)
        # Players silent for longer than the window no longer count as online.
        self.clock[0] += server.ONLINE_WINDOW + 1
        self.assertEqual(1, self.post("/statistic.php", scores_count=0, scores_skip=0, id=a)["online_count"])

    def test_field_checks(self):
        a = self.login("client-a")
        cases = [
            ("/login.php", {"client_id": "", "nickname": "x"}),
            ("/login.php", {"client_id": "c", "nickname": "n" * 65}),
            ("/login.php", {"client_id": "c", "nickname": "line\nbreak"}),
            ("/login.php", {"nickname": "x"}),
            ("/statistic.php", {"scores_count": "101", "scores_skip": "0"}),
            ("/statistic.php", {"scores_count": "1", "scores_skip": "0", "id": "999"}),
            ("/findopponent.php", {"id": "abc", "bet": "50", "state": "wait"}),
            ("/findopponent.php", {"id": "0", "bet": "50", "state": "wait"}),
            ("/findopponent.php", {"id": "-1", "bet": "50", "state": "wait"}),
            ("/findopponent.php", {"id": "99999999999", "bet": "50", "state": "wait"}),
            ("/findopponent.php", {"id": str(a), "bet": "50", "state": "dance"}),
            ("/synchronize.php", {"id": str(a), "game_id": "1", "game_data": ""}),
            ("/loadingreport.php", {"id": str(a), "game_id": "0", "loading_percent": "5"}),
            ("/gamefinish.php", {"id": str(a), "game_id": "1"}),
            ("/file.php", {"dir": "../.."}),
        ]
        for path, fields in cases:
            with self.subTest(path=path, fields=fields):
                reply = self.post(path, **fields)
                self.assertEqual("error", reply["result"])

    def test_malformed_requests(self):
        self.assertEqual(400, self.raw("/login.php", b"client_id=%ff%fe&nickname=x")[0])
        self.assertEqual(400, self.raw("/login.php", "no-equals-sign")[0])
        status, body = self.raw("/login.php", "client_id=a&client_id=b&nickname=x")
        self.assertEqual("error", json.loads(body)["result"])
        self.assertEqual(413, self.raw("/login.php", "x" * (server.MAX_BODY + 1))[0])
        self.assertEqual(404, self.raw("/admin.php", "")[0])
        self.assertEqual(405, self.raw("/login.php", None, method="GET")[0])


class PairingAndRelay(ServerCase):
    def test_two_players_pair_and_both_become_ready(self):
        a, b, game_id = self.pair()
        self.assertGreater(game_id, 0)
        seen_by_a = self.post("/findopponent.php", id=a, bet=50, state="wait")
        self.assertEqual(("ok", game_id, "wait"), (seen_by_a["result"], seen_by_a["game_id"], seen_by_a["opponent_state"]))
        self.assertEqual("wait", self.post("/findopponent.php", id=b, bet=50, state="ready")["opponent_state"])
        self.assertEqual("ready", self.post("/findopponent.php", id=a, bet=50, state="ready")["opponent_state"])

    def test_a_stale_waiter_is_not_paired_and_break_leaves(self):
        a, b = self.login("A1"), self.login("B2")
        self.post("/findopponent.php", id=a, bet=50, state="wait")
        self.clock[0] += server.POOL_TIMEOUT + 1
        self.assertEqual("no_opponent", self.post("/findopponent.php", id=b, bet=50, state="wait")["result"])
        self.post("/findopponent.php", id=b, bet=50, state="break")
        self.assertEqual("no_opponent", self.post("/findopponent.php", id=a, bet=50, state="wait")["result"])

    def test_snapshots_are_relayed_once_each(self):
        a, b, game_id = self.pair()
        c = self.login("C3")
        self.assertEqual("error", self.post("/synchronize.php", id=c, game_id=game_id, game_data="")["result"])
        self.assertEqual(
            "error", self.post("/synchronize.php", id=a, game_id=game_id, game_data="[1]")["result"])
        self.assertEqual({"result": "ok"}, self.post("/synchronize.php", id=a, game_id=game_id, game_data='{"id":0}'))
        self.post("/synchronize.php", id=a, game_id=game_id, game_data='{"id":1}')
        reply = self.post("/synchronize.php", id=b, game_id=game_id, game_data="")
        self.assertEqual('{"id":1}', reply["game_data"])   # only the latest
        self.assertNotIn("game_data", self.post("/synchronize.php", id=b, game_id=game_id, game_data=""))

    def test_loading_finish_verdict_and_actions(self):
        a, b, game_id = self.pair()
        self.assertEqual(0, self.post("/loadingreport.php", id=a, game_id=game_id, loading_percent=40)["opponent_loading_percent"])
        self.assertEqual(40, self.post("/loadingreport.php", id=b, game_id=game_id, loading_percent=101)["opponent_loading_percent"])
        self.assertEqual("error", self.post("/loadingreport.php", id=b, game_id=game_id, loading_percent=102)["result"])
        self.assertEqual("lose", self.post("/gamefinish.php", id=a, game_id=game_id, state="lose")["state"])
        self.assertEqual("win", self.post("/gamefinish.php", id=b, game_id=game_id, state="lose")["state"])  # decided already
        self.assertNotIn("outcome", self.post("/synchronize.php", id=b, game_id=game_id, game_data=""))
        first = self.post("/gamefinish.php", id=a, game_id=game_id, action="restart")
        self.assertNotIn("opponent_action", first)
        self.assertEqual("restart", self.post("/gamefinish.php", id=b, game_id=game_id, action="wait")["opponent_action"])
        self.assertEqual("wait", self.post("/gamefinish.php", id=a, game_id=game_id, action="restart")["opponent_action"])
        scores = {row["id"]: row["score"] for row in self.post("/statistic.php", scores_count=10, scores_skip=0)["scores"]}
        self.assertEqual({str(a): "950", str(b): "1050"}, scores)

    def test_a_rematch_agreed_by_both_is_judged_again(self):
        a, b, game_id = self.pair()
        self.post("/gamefinish.php", id=a, game_id=game_id, state="lose")
        self.post("/gamefinish.php", id=a, game_id=game_id, action="restart")
        self.assertEqual("restart", self.post("/gamefinish.php", id=b, game_id=game_id, action="restart")["opponent_action"])
        # The first side still hears the answer; the new match has no verdict yet.
        self.assertEqual("restart", self.post("/gamefinish.php", id=a, game_id=game_id, action="restart")["opponent_action"])
        self.assertNotIn("outcome", self.post("/synchronize.php", id=a, game_id=game_id, game_data='{"id":0}'))
        self.assertEqual('{"id":0}', self.post("/synchronize.php", id=b, game_id=game_id, game_data="")["game_data"])
        self.assertEqual("win", self.post("/gamefinish.php", id=a, game_id=game_id, state="win")["state"])
        self.assertNotIn("opponent_action", self.post("/gamefinish.php", id=a, game_id=game_id, action="wait"))
        scores = {row["id"]: row["score"] for row in self.post("/statistic.php", scores_count=10, scores_skip=0)["scores"]}
        self.assertEqual({str(a): "1000", str(b): "1000"}, scores)
        self.assertEqual(2, self.server.state.db.execute("SELECT COUNT(*) FROM matches WHERE finished = 1").fetchone()[0])

    def test_a_game_both_sides_left_is_forgotten(self):
        a, b, game_id = self.pair()
        self.post("/gamefinish.php", id=a, game_id=game_id, state="win")
        self.post("/gamefinish.php", id=a, game_id=game_id, action="break")
        self.assertEqual("ok", self.post("/synchronize.php", id=b, game_id=game_id, game_data="")["result"])
        self.post("/gamefinish.php", id=b, game_id=game_id, action="break")
        self.assertEqual({}, self.server.state.games)
        self.assertEqual("error", self.post("/synchronize.php", id=b, game_id=game_id, game_data="")["result"])

    def test_a_snapshot_sent_again_unchanged_is_relayed_once(self):
        a, b, game_id = self.pair()
        relayed = []
        for data in ('{"id":0}', '{"id":0}', '{"id":0}', '{"id":1}', '{"id":1}', '{"id":0}'):
            self.post("/synchronize.php", id=a, game_id=game_id, game_data=data)
            reply = self.post("/synchronize.php", id=b, game_id=game_id, game_data="")
            relayed.append(reply.get("game_data"))
        self.assertEqual(['{"id":0}', None, None, '{"id":1}', None, '{"id":0}'], relayed)
        # Unchanged, but never delivered: it still goes once.
        self.post("/synchronize.php", id=a, game_id=game_id, game_data='{"id":2}')
        self.post("/synchronize.php", id=a, game_id=game_id, game_data='{"id":2}')
        self.assertEqual('{"id":2}', self.post("/synchronize.php", id=b, game_id=game_id, game_data="")["game_data"])

    def test_the_verdict_is_told_until_the_side_reports_back(self):
        for n, report in enumerate(({"state": "lose"}, {"action": "wait"}, {"action": "break"})):
            with self.subTest(report=report):
                a, b, game_id = self.pair(suffix=str(n))
                self.post("/gamefinish.php", id=a, game_id=game_id, state="win")
                # Replies get lost: the next ones tell it again.
                for _ in range(3):
                    self.assertEqual("lose", self.post("/synchronize.php", id=b, game_id=game_id, game_data="")["outcome"])
                self.assertNotIn("outcome", self.post("/synchronize.php", id=a, game_id=game_id, game_data=""))
                self.post("/gamefinish.php", id=b, game_id=game_id, **report)
                if report.get("action") != "break":
                    self.assertNotIn("outcome", self.post("/synchronize.php", id=b, game_id=game_id, game_data=""))


class Connections(ServerCase):
    def test_two_hundred_simultaneous_logins_are_all_answered(self):
        results = []
        lock = threading.Lock()

        def login(n):
            try:
                status, body = self.raw("/login.php", urlencode({"client_id": "c%d" % n, "nickname": "n%d" % n}))
                outcome = (status, json.loads(body)["result"])
            except OSError as error:
                outcome = (0, type(error).__name__)
            with lock:
                results.append(outcome)

        threads = [threading.Thread(target=login, args=(n,)) for n in range(200)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertEqual([(200, "ok")] * 200, results)

    def test_requests_on_one_kept_connection_are_answered_in_turn(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        try:
            replies = []
            for client_id in ("k1", "k2", "k1"):
                conn.request("POST", "/login.php", body=urlencode({"client_id": client_id, "nickname": "x"}))
                response = conn.getresponse()
                replies.append((response.status, json.loads(response.read())["id"]))
        finally:
            conn.close()
        self.assertEqual([200, 200, 200], [status for status, _ in replies])
        self.assertEqual(replies[0][1], replies[2][1])
        self.assertNotEqual(replies[0][1], replies[1][1])

    def test_a_request_in_pieces_and_a_broken_head(self):
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            body = b"client_id=p&nickname=q"
            head = b"POST /login.php HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % len(body)
            for piece in (head[:7], head[7:], body[:5], body[5:]):
                s.sendall(piece)
                time.sleep(0.02)
            reply = s.makefile("rb").read()
        self.assertTrue(reply.startswith(b"HTTP/1.1 200 "), reply)
        self.assertIn(b'"result":"ok"', reply)
        with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
            s.sendall(b"nonsense\r\n\r\n")
            self.assertTrue(s.makefile("rb").read().startswith(b"HTTP/1.1 400 "))


    def test_random_and_mangled_requests_never_stop_the_server(self):
        rng = random.Random(5)
        valid = b"POST /login.php HTTP/1.1\r\nContent-Length: 22\r\n\r\nclient_id=p&nickname=q"
        inputs = [bytes(rng.randrange(256) for _ in range(rng.randrange(1, 200))) for _ in range(40)]
        for _ in range(40):
            mangled = bytearray(valid)
            for _ in range(rng.randrange(1, 6)):
                mangled[rng.randrange(len(mangled))] = rng.randrange(256)
            inputs.append(bytes(mangled))
        inputs += [b"POST /login.php HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
                   b"POST /login.php HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
                   b"POST /login.php HTTP/1.1\r\n" + b"X: y\r\n" * 3000 + b"\r\n"]
        for data in inputs:
            head = data.split(b"\r\n\r\n")[0]
            server.parse_head(head)   # never raises
            with socket.create_connection(("127.0.0.1", self.port), timeout=5) as s:
                s.sendall(data)
                s.shutdown(socket.SHUT_WR)
                try:
                    s.recv(65536)
                except OSError:
                    pass
        self.assertEqual("ok", self.post("/login.php", client_id="after", nickname="x")["result"])


class Database(unittest.TestCase):
    def test_a_file_database_is_in_wal_mode_and_an_older_one_gains_the_counts(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "old.sqlite3")
            db = sqlite3.connect(path)
            db.execute("CREATE TABLE players (id INTEGER PRIMARY KEY AUTOINCREMENT, client_id TEXT UNIQUE NOT NULL,"
                       " nickname TEXT NOT NULL, score INTEGER NOT NULL)")
            db.execute("INSERT INTO players (client_id, nickname, score) VALUES ('c', 'Old', 1200)")
            db.commit()
            db.close()
            state = server.MatchState(path, {})
            try:
                self.assertEqual("wal", state.db.execute("PRAGMA journal_mode").fetchone()[0])
                reply = state.statistic({"scores_count": "5", "scores_skip": "0"})
                self.assertEqual([{"id": "1", "nickname": "Old", "score": "1200", "win_count": "0", "game_count": "0",
                                   "rank": "1"}], reply["scores"])
            finally:
                state.close()


class Recordings(ServerCase):
    def test_only_listed_recordings_are_served(self):
        status, body = self.raw("/file.php", "dir=bots")
        self.assertEqual((200, b'{"actions":[]}'), (status, body))
        self.assertEqual(200, self.raw("/file.php", "dir=bots&name=bot1.json")[0])
        for name in ("secret.txt", "../server.py", "/etc/passwd", "bot1.json/..", "BOT1.json"):
            with self.subTest(name=name):
                self.assertEqual(404, self.raw("/file.php", urlencode({"dir": "bots", "name": name}))[0])


class DroppedReplies(ServerCase):
    faults = server.Faults(drop=1.0)

    def test_a_dropped_reply_closes_the_connection(self):
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.raw("/login.php", "client_id=a&nickname=b")


class GarbledReplies(ServerCase):
    faults = server.Faults(garble=1.0)

    def test_a_garbled_reply_is_no_json(self):
        status, body = self.raw("/login.php", "client_id=a&nickname=b")
        self.assertEqual(200, status)
        with self.assertRaises(ValueError):
            json.loads(body)


class DelayedReplies(ServerCase):
    faults = server.Faults(delay=1.0, delay_seconds=0.3)

    def test_a_delayed_reply_still_comes(self):
        start = time.monotonic()
        status, body = self.raw("/login.php", "client_id=a&nickname=b")
        self.assertGreaterEqual(time.monotonic() - start, 0.3)
        self.assertEqual("ok", json.loads(body)["result"])


class FormBodies(unittest.TestCase):
    def test_read_as_parse_qsl_reads_them_and_the_snapshot_decoded_once(self):
        texts = ["", "a=1", "a=&b=x+y", "id=7&game_data=%7B%22id%22%3A1%7D", "k%26=%3D%25", "n=%C3%A9"]
        for text in texts:
            with self.subTest(text=text):
                expected = dict(parse_qsl(text, keep_blank_values=True, strict_parsing=bool(text), errors="strict"))
                self.assertEqual(expected, server.parse_form(text, server.SnapshotTexts()))
        for text in ("a", "a=1&&b=2", "a=1&"):
            with self.subTest(text=text), self.assertRaises(ValueError):
                server.parse_form(text)
        with self.assertRaises(UnicodeDecodeError):
            server.parse_form("n=%ff")
        with self.assertRaises(server.FieldError):
            server.parse_form("a=1&a=2")
        cache = server.SnapshotTexts()
        first = server.parse_form("id=7&game_data=%7B%7D", cache)["game_data"]
        self.assertIs(first, server.parse_form("id=7&game_data=%7B%7D", cache)["game_data"])
        self.assertEqual('{"a":1}', server.parse_form("id=7&game_data=%7B%22a%22:1%7D", cache)["game_data"])


class FaultShares(unittest.TestCase):
    def test_shares_follow_the_seeded_generator(self):
        faults = server.Faults(drop=0.2, garble=0.1, delay=0.1, seed=7)
        picks = [faults.choose() for _ in range(2000)]
        self.assertAlmostEqual(0.2, picks.count("drop") / 2000, delta=0.04)
        self.assertAlmostEqual(0.1, picks.count("garble") / 2000, delta=0.03)
        self.assertAlmostEqual(0.1, picks.count("delay") / 2000, delta=0.03)
        again = server.Faults(drop=0.2, garble=0.1, delay=0.1, seed=7)
        self.assertEqual(picks[:50], [again.choose() for _ in range(50)])

    def test_each_client_gets_the_same_faults_however_requests_interleave(self):
        def picks(order, seed=7):
            faults = server.Faults(drop=0.3, garble=0.2, delay=0.2, seed=seed)
            seen = {}
            for stream in order:
                seen.setdefault(stream, []).append(faults.choose(stream))
            return seen

        alone = picks(["/synchronize.php 1"] * 40 + ["/synchronize.php 2"] * 40)
        mixed = picks(["/synchronize.php 1", "/synchronize.php 2"] * 40)
        self.assertEqual(alone, mixed)
        self.assertNotEqual(alone["/synchronize.php 1"], alone["/synchronize.php 2"])
        self.assertNotEqual(alone, picks(["/synchronize.php 1"] * 40 + ["/synchronize.php 2"] * 40, seed=8))


if __name__ == "__main__":
    unittest.main()
