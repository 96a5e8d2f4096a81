# qor-inspect over the installations: time per module against the number of
# modules, cold and warm, against their floors, the peer's time per file and
# the goals. Each run's floor and goal take its colour, the floor dashed and
# the goal dotted; the peer's two lines come after them. Called by bench/run with
#   gnuplot -e "data='DIR/installation'; out='FILE.svg'" bench/plots/installation.gp
load "bench/plots/style.gp"
set title "qor-inspect over an installation: microseconds per module, cold and warm,\nagainst their floors, the goals and gst-inspect-1.0 per file (median and quartiles)"
set xlabel "modules"
set ylabel "µs per module"
set logscale x 10
set logscale y 10
set xtics (200, 2000, 10000)
set xrange [140:14000]
set format x "%'.0f"
set decimalsign locale
plot for [i=0:measured_blocks-1] measured index i \
       using (apart($1, i)):2:3:4 with yerrorlines lw 2 pt 7 ps 0.7 \
       lc rgb word(colours, i + 1) title columnheader(1), \
     for [i=0:anchor_blocks-1] anchors index i \
       using (apart($1, measured_blocks + i)):2:3:4 with yerrorlines dt 2 lw 1.5 pt 6 ps 0.8 \
       lc rgb word(colours, i + 1) title columnheader(1), \
     for [i=0:goal_blocks-1] goals index i using 1:2 with lines dt i + 3 lw 2.5 \
       lc rgb word(colours, i + 1) title columnheader(1)
