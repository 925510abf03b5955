# The plot of bench/run.sh: the intervals between frames shown of the 1080p60 clip in a 640x480
# window, on all cores and on 2, for each player; RSS over the load cycles for each host.
#   gnuplot -e "log='DIR'; out='PNG'; key_all='KEY'; key_two='KEY'" bench/results.gp
set terminal pngcairo size 1200,1200 font ",10" noenhanced
set output out
set multiplot layout 3,1
set grid
set key outside right top
set xlabel "frame shown"
set ylabel "ms since the frame before"
set yrange [0:60]
interval(key, p) = sprintf("%s/intervals-%s-%s", log, key, p)
set title "1080p60 in 640x480, all cores: intervals between frames shown (16.7 ms due)"
plot interval(key_all, "tarquen") using 0:1 with lines lw 1.2 title "tarquen", \
     interval(key_all, "playbin") using 0:1 with lines lw 1 title "playbin", \
     interval(key_all, "mpv") using 0:1 with lines lw 1 title "mpv"
set title "1080p60 in 640x480, 2 cores"
plot interval(key_two, "tarquen") using 0:1 with lines lw 1.2 title "tarquen", \
     interval(key_two, "playbin") using 0:1 with lines lw 1 title "playbin", \
     interval(key_two, "mpv") using 0:1 with lines lw 1 title "mpv"
set title "RSS after every tenth of the load/play/stop cycles"
set xlabel "cycle"
set ylabel "MB"
set autoscale y
set yrange [0:*]
rss(h) = sprintf("%s/rss-%s", log, h)
plot rss("tarquen") using 1:2 with linespoints title "tarquen, host not pumping", \
     rss("tarquen-pump") using 1:2 with linespoints title "tarquen, host pumping", \
     rss("playbin") using 1:2 with linespoints title "playbin", \
     rss("playbin-trim") using 1:2 with linespoints title "playbin + malloc_trim(0)"
unset multiplot
