# SPDX-License-Identifier: LGPL-2.1-or-later
"""A Tkinter window whose frame shows the video: python3 tk_player.py FILE"""

import sys
import tkinter as tk

import tarquen


def main():
    root = tk.Tk()
    root.title("Tarquen")
    video = tk.Frame(root, width=640, height=480, background="black")
    video.pack(fill=tk.BOTH, expand=True)
    status = tk.Label(root, anchor="w")
    status.pack(fill=tk.X)
    root.update()  # the frames get their X windows

    with tarquen.Player(root.winfo_id()) as player:
        player.load(video.winfo_id(), sys.argv[1])
        video.bind("<Configure>", lambda _e: player.fit_video())
        root.bind("<space>", lambda _e: player.pause() if player.state == tarquen.State.PLAYING else player.play())
        root.bind("q", lambda _e: root.destroy())

        def tick():
            tarquen.pump_messages()
            status.config(text=f"{player.state.name}  {player.time_text()} / {player.time_text(duration=True)}")
            root.after(200, tick)

        tick()
        root.mainloop()


if __name__ == "__main__":
    main()
